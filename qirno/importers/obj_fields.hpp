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
std::optional<double> obj_parse_real(std::string_view text);

// The whole number at the start of `text`; nothing when it does not start
// with one or the number has a fraction.
std::optional<std::int64_t> obj_parse_index(std::string_view text);

} // namespace qirno::detail
