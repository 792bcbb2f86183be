#include "qirno/importers/obj_fields.hpp"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

namespace qirno::detail {

std::optional<double> obj_parse_real_slow(std::string_view text) {
    const char* begin = text.data();
    const char* end = begin + text.size();
    // strtod takes one leading plus sign, from_chars none
    const char* digits = (begin != end && *begin == '+') ? begin + 1 : begin;
    if (digits != begin && digits != end && *digits == '-')
        return std::nullopt;
    double value = 0.0;
    const auto [stop, error] = std::from_chars(digits, end, value);
    if (stop == digits)
        return std::nullopt;
    if (error == std::errc::result_out_of_range) {
        // strtod's answer for these: an overflow is infinite, an underflow tiny or 0
        const std::string copy(text);
        return std::strtod(copy.c_str(), nullptr);
    }
    return value;
}

std::optional<std::int64_t> obj_parse_index_slow(std::string_view text) {
    const char* begin = text.data();
    const char* end = begin + text.size();
    const char* digits = (begin != end && *begin == '+') ? begin + 1 : begin;
    if (digits != begin && digits != end && *digits == '-')
        return std::nullopt;
    std::int64_t value = 0;
    const auto [stop, error] = std::from_chars(digits, end, value);
    if (stop == digits || error != std::errc())
        return std::nullopt;
    if (stop != end && (*stop == '.' || *stop == 'e' || *stop == 'E')) {
        // a real that happens to be whole ("2.0") is still an index
        const auto real = obj_parse_real_slow(text);
        if (!real || *real != std::trunc(*real) || std::fabs(*real) > 9.0e15)
            return std::nullopt;
        return static_cast<std::int64_t>(*real);
    }
    return value;
}

} // namespace qirno::detail
