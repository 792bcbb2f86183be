#pragma once

// What the converter program does before anything else, so that it never
// outlives the caller it was started for nor runs or grows without bound
// when run by hand.

namespace qirno_converter {

// Takes the status channel (status_channel.hpp) the environment names, when
// the library started the program: the program then ends as soon as its
// caller does (killed or exiting), and tells the caller its exit code on
// the channel as it exits. The variable is taken out of the environment so
// that nothing the program starts sees it. Without a channel nothing
// changes.
void bind_to_caller();

// Arms the time limit (converter_time_limit.hpp) as a wall-clock alarm, so
// that a conversion that hangs ends on SIGALRM even with no caller waiting,
// and bounds the program's address space to
// converter_address_space_bytes_max unless the build lifts that bound.
// False, with the reason on the standard error stream, when the time limit
// setting is no number of seconds.
bool bound_own_run();

} // namespace qirno_converter
