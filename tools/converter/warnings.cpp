#include "tools/converter/warnings.hpp"

#include <cstdio>

namespace qirno_converter {

void warn(const std::string& message) { std::fprintf(stderr, "QIRNO converter: warning: %s\n", message.c_str()); }

} // namespace qirno_converter
