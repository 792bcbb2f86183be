/*
 * Turns a setting's text into seconds, giving the default for null and nothing for text it
 * refuses.
 */
#include "tools/converter/converter_time_limit.hpp"

#include <charconv>
#include <cstring>
#include <system_error>

namespace qirno_converter {

std::optional<double> converter_time_limit(const char* setting) {
    if (setting == nullptr)
        return default_time_limit;
    const char* end = setting + std::strlen(setting);
    double seconds = 0;
    const auto read = std::from_chars(setting, end, seconds);
    // The number must be the whole text, so "60s" is refused, and NaN fails the negated comparison
    // too.
    if (read.ec != std::errc() || read.ptr != end || !(seconds > 0 && seconds <= time_limit_max))
        return std::nullopt;
    return seconds;
}

} // namespace qirno_converter
