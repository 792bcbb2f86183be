#include "demo/actors/actors_register.hpp"

namespace demo {

void actors_register() {}

} // namespace demo
