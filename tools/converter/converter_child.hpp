#pragma once

#include "tools/converter/converter_options.hpp"
#include "tools/converter/converter_time_limit.hpp"

#include <string>

// The library side of a conversion: each one runs in a converter program of
// its own ("qirno-convert", beside the library file), so that a source file
// that crashes, aborts or hangs the model reader costs a status, not the
// game. The program gets its arguments as a list (no shell) and tells its
// status on a channel of its own (status_channel.hpp); it is stopped at the
// time limit, unless it is putting its files in place (converter_wait.hpp).

namespace qirno_converter {

// Statuses the library adds to those of convert (convert.hpp); the program
// ends with 6 and 8 too.
// The program ended on a signal, or with an exit code that is no status.
inline constexpr double status_crashed = 5;
// The program ran past the time limit and was stopped.
inline constexpr double status_timed_out = 6;
// The program could not be started (missing or not executable).
inline constexpr double status_not_started = 7;
// The time limit setting is no number of seconds it takes (below).
inline constexpr double status_bad_time_limit = 8;

// The converter program's path: "qirno-convert" in the folder of the
// library file this code was loaded from, never looked up through PATH.
// Empty when the library's own file cannot be found.
std::string converter_program_path();

// Converts `input` into `output` in a converter program and returns its
// status (0 success; see convert.hpp and above), telling the reason of a
// failure on the standard error stream. Waits the time limit, and past it
// only for a commit under way.
double run_converter_child(const std::string& input, const std::string& output, const ConverterOptions& options);

} // namespace qirno_converter
