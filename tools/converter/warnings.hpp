#pragma once

#include <string>

namespace qirno_converter {

// Reports what a conversion could not keep exactly on the standard error
// stream, one line each, beside the converter's failures.
void warn(const std::string& message);

} // namespace qirno_converter
