#pragma once

#include <optional>
#include <string>

// What the converter program does before anything else, so that it never
// outlives the caller it was started for nor runs or grows without bound
// when run by hand.

namespace qirno_converter {

// Takes the status channel (status_channel.hpp) the environment names, when
// the library started the program: the program then ends as soon as its
// caller does (killed or exiting; it gets SIGTERM, a stop that
// program_stops.hpp holds back while the commit runs), and tells the caller
// its exit code on the channel as it exits. The variable is taken out of
// the environment so that nothing the program starts sees it. Returns the
// channel's descriptor, -1 without a channel (then nothing changes).
int bind_to_caller();

// The time limit the environment sets (converter_time_limit.hpp), or
// nothing, with the reason on the standard error stream, when the setting
// is no number of seconds the program takes.
std::optional<double> own_time_limit();

// Catches the stops of the conversion of `input` into `output`
// (program_stops.hpp; `channel` as bind_to_caller returned it), arms
// `limit`, in seconds, as a wall-clock alarm, so that a conversion that
// hangs ends even with no caller waiting, and bounds the program's address
// space to converter_address_space_bytes_max unless the build lifts that
// bound.
void bound_own_run(const std::string& input, const std::string& output, double limit, int channel);

} // namespace qirno_converter
