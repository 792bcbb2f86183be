#pragma once

// Reading the fields of one OBJ line: runs of spaces and tabs separate them,
// and numbers read as C's strtod reads the start of a text (the rest of the
// field is ignored), in the C locale.

#include <cstdint>
#include <optional>
#include <string_view>

namespace qirno::detail {

inline bool obj_is_blank(char c) { return c == ' ' || c == '\t'; }

// The next field of `rest`, which loses it and the blanks before it; empty
// when none is left.
inline std::string_view obj_next_field(std::string_view& rest) {
    std::size_t i = 0;
    while (i < rest.size() && obj_is_blank(rest[i])) ++i;
    std::size_t j = i;
    while (j < rest.size() && !obj_is_blank(rest[j])) ++j;
    const std::string_view field = rest.substr(i, j - i);
    rest.remove_prefix(j);
    return field;
}

// `rest` without the blanks it starts with.
inline std::string_view obj_skip_blanks(std::string_view rest) {
    std::size_t i = 0;
    while (i < rest.size() && obj_is_blank(rest[i])) ++i;
    return rest.substr(i);
}

// The number at the start of `text`, or nothing when it does not start with
// one (the empty text included).
std::optional<double> obj_parse_real_slow(std::string_view text);

// Powers of ten that doubles hold exactly.
inline constexpr double exact_powers_of_ten[23] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                   1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                                   1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

inline std::optional<double> obj_parse_real(std::string_view text) {
    // Plain decimals of at most 15 digits ("-0.123456"): the digits and the
    // power of ten are exact doubles, so one division rounds correctly, as
    // strtod does. Anything else (exponents, long mantissas, inf, nan) takes
    // the general path.
    const char* s = text.data();
    const char* end = s + text.size();
    const bool negative = s != end && *s == '-';
    if (negative)
        ++s;
    std::uint64_t mantissa = 0;
    int digits = 0;
    int fraction = 0;
    while (s != end && *s >= '0' && *s <= '9') {
        mantissa = mantissa * 10 + std::uint64_t(*s++ - '0');
        ++digits;
    }
    if (s != end && *s == '.') {
        ++s;
        while (s != end && *s >= '0' && *s <= '9') {
            mantissa = mantissa * 10 + std::uint64_t(*s++ - '0');
            ++digits;
            ++fraction;
        }
    }
    const bool exponent = s != end && (*s == 'e' || *s == 'E');
    if (digits == 0 || digits > 15 || fraction > 22 || exponent)
        return obj_parse_real_slow(text);
    const double value = double(mantissa) / exact_powers_of_ten[fraction];
    return negative ? -value : value;
}

// The whole number at the start of `text`; nothing when it does not start
// with one or the number has a fraction.
std::optional<std::int64_t> obj_parse_index_slow(std::string_view text);

inline std::optional<std::int64_t> obj_parse_index(std::string_view text) {
    // the common form first: a few plain digits, nothing after them
    if (!text.empty() && text.size() <= 18) {
        const bool negative = text[0] == '-';
        std::int64_t value = 0;
        std::size_t i = negative ? 1 : 0;
        const std::size_t first = i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') value = value * 10 + (text[i++] - '0');
        if (i == text.size() && i > first)
            return negative ? -value : value;
    }
    return obj_parse_index_slow(text);
}

} // namespace qirno::detail
