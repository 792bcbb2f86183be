#pragma once

#include <optional>

// The time limit of one conversion, which the library keeps as it waits and
// the converter program keeps on itself, so that neither needs the other to
// stop a conversion that hangs.

namespace qirno_converter {

// The environment variable that sets the time limit, in seconds (a real
// above 0, at most time_limit_max); unset, it is default_time_limit.
inline constexpr const char* time_limit_variable = "QIRNO_CONVERTER_TIME_LIMIT";
inline constexpr double default_time_limit = 60;
inline constexpr double time_limit_max = 86400;

// The time limit the setting gives, or nothing when its text is not a
// number of seconds above 0 and at most time_limit_max.
std::optional<double> converter_time_limit(const char* setting);

} // namespace qirno_converter
