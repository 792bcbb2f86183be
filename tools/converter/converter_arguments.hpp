#pragma once

#include "tools/converter/converter_options.hpp"

#include <string>
#include <vector>

// How the library hands a conversion to the converter program: an argument
// list, never a command line, so no path or value is read by a shell.
//   qirno-convert <input> <output> <option>=<value> ...
// with every option of ConverterOptions by name, its value written so that
// it reads back as the same double.

namespace qirno_converter {

// The "<option>=<value>" arguments of every option, in declaration order.
std::vector<std::string> option_arguments(const ConverterOptions& options);

// The options of "<option>=<value>" arguments; an option not named keeps its
// default. Throws std::invalid_argument naming the argument for an unknown
// option, a repeated one, or a value that is not a finite number.
ConverterOptions parse_option_arguments(const std::vector<std::string>& arguments);

} // namespace qirno_converter
