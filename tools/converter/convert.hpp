#pragma once

#include "tools/converter/converter_options.hpp"

#include <string>

namespace qirno_converter {

// Statuses of convert, as the game receives them; the converter program
// ends with them as its exit codes.
inline constexpr double status_ok = 0;
// Also the program's exit code for a command line it refuses, as every
// program of the tree ends then; the library's command line is never
// refused, so from the library it always means the input.
inline constexpr double status_unreadable = 2;
inline constexpr double status_failed = 3;
inline constexpr double status_unwritable = 4;

// Reads `input` with assimp and writes the model file `output`; the
// reason of a failure goes to the standard error stream.
double convert(const std::string& input, const std::string& output, const ConverterOptions& options);

} // namespace qirno_converter
