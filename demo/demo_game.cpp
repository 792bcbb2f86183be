#include "demo/demo_game.hpp"

#include "demo/actors/actors_register.hpp"

namespace demo {

void demo_register() { actors_register(); }

} // namespace demo
