/*
 * Works on UTF-8 bytes with std::string, converting between byte offsets and 1-based character
 * positions at the edges. Searches find a byte offset and count the characters before it; cuts
 * turn character positions into byte ranges first, so a multi-byte character is not split. No
 * state is kept between calls.
 */
#include "engine/core/strings.hpp"

#include "engine/core/error.hpp"

#include <charconv>

namespace gm {

namespace {

// In UTF-8 the second and later bytes of a character have the top bits 10; ASCII and lead bytes do
// not.
bool is_continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The byte offset of the character with 0-based index chars, or the size
// when the string has fewer characters.
std::size_t byte_offset(const std::string& s, std::int64_t chars) {
    std::size_t i = 0;
    for (std::int64_t n = 0; n < chars && i < s.size(); ++n) {
        // One step passes the first byte, the inner loop passes the rest of that character, so i
        // ends on a character boundary.
        ++i;
        while (i < s.size() && is_continuation(s[i])) {
            ++i;
        }
    }
    return i;
}

// Counts the bytes that start a character. For "éb", three bytes long, the answer is 2, and with
// bytes = 2 it is 1.
std::int64_t chars_before(const std::string& s, std::size_t bytes) {
    std::int64_t n = 0;
    for (std::size_t i = 0; i < bytes && i < s.size(); ++i) {
        n += is_continuation(s[i]) ? 0 : 1;
    }
    return n;
}

// The byte range [first, last) of count characters from the 1-based index,
// clipped as string_copy clips; first == last when nothing is selected.
std::pair<std::size_t, std::size_t> char_range(const std::string& s, std::int64_t index, std::int64_t count) {
    // Raising the index does not shorten the count: index -1 with count 2 on "abc" selects "ab".
    if (index < 1) {
        index = 1;
    }
    if (count <= 0) {
        return {0, 0};
    }
    // An index past the end makes first equal s.size(), which substr still accepts, so callers
    // need no check of their own.
    std::size_t first = byte_offset(s, index - 1);
    std::size_t last = first;
    for (std::int64_t n = 0; n < count && last < s.size(); ++n) {
        ++last;
        while (last < s.size() && is_continuation(s[last])) {
            ++last;
        }
    }
    return {first, last};
}

} // namespace

std::int64_t string_length(const std::string& str) { return chars_before(str, str.size()); }

std::int64_t string_pos(const std::string& sub, const std::string& str) {
    if (sub.empty() || str.empty()) {
        return 0;
    }
    std::size_t at = str.find(sub);
    // With sub "b" in "éb", find gives byte 2, one character lies before it, and the result is
    // position 2.
    return at == std::string::npos ? 0 : chars_before(str, at) + 1;
}

std::int64_t string_last_pos(const std::string& sub, const std::string& str) {
    if (sub.empty() || str.empty()) {
        return 0;
    }
    std::size_t at = str.rfind(sub);
    return at == std::string::npos ? 0 : chars_before(str, at) + 1;
}

std::string string_copy(const std::string& str, std::int64_t index, std::int64_t count) {
    auto [first, last] = char_range(str, index, count);
    return str.substr(first, last - first);
}

std::string string_delete(const std::string& str, std::int64_t index, std::int64_t count) {
    auto [first, last] = char_range(str, index, count);
    // An empty selection has first equal to last, so the two pieces join back into the whole
    // string.
    return str.substr(0, first) + str.substr(last);
}

std::string string_insert(const std::string& sub, const std::string& str, std::int64_t index) {
    std::size_t at = byte_offset(str, index < 1 ? 0 : index - 1);
    return str.substr(0, at) + sub + str.substr(at);
}

std::string string_replace_all(const std::string& str, const std::string& sub, const std::string& replacement) {
    if (sub.empty()) {
        return str;
    }
    std::string out;
    std::size_t from = 0;
    // The search resumes behind the match in str, not in out, so inserted text is not searched
    // again: "aaa" with "aa" replaced by "a" gives "aa".
    for (std::size_t at; (at = str.find(sub, from)) != std::string::npos; from = at + sub.size()) {
        out.append(str, from, at - from);
        out += replacement;
    }
    out.append(str, from, std::string::npos);
    return out;
}

std::string string_replace(const std::string& str, const std::string& sub, const std::string& replacement) {
    // find would report an empty sub at offset 0, so it is treated as absent here.
    std::size_t at = sub.empty() ? std::string::npos : str.find(sub);
    if (at == std::string::npos) {
        return str;
    }
    return str.substr(0, at) + replacement + str.substr(at + sub.size());
}

std::int64_t string_count(const std::string& sub, const std::string& str) {
    if (sub.empty()) {
        return 0;
    }
    std::int64_t n = 0;
    // Stepping by sub.size() keeps matches apart: "aa" occurs twice in "aaaa", not three times.
    for (std::size_t at = str.find(sub); at != std::string::npos; at = str.find(sub, at + sub.size())) {
        ++n;
    }
    return n;
}

std::string string_char_at(const std::string& str, std::int64_t index) {
    // string_copy would raise an index below 1 to 1 and return the first character.
    if (index < 1) {
        return {};
    }
    return string_copy(str, index, 1);
}

std::string string_upper(const std::string& str) {
    std::string out = str;
    for (char& c : out) {
        // Bytes of multi-byte UTF-8 characters lie outside this range, so they pass through
        // unchanged.
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return out;
}

std::string string_lower(const std::string& str) {
    std::string out = str;
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return out;
}

std::string string_repeat(const std::string& str, std::int64_t count) {
    std::string out;
    for (std::int64_t i = 0; i < count; ++i) {
        out += str;
    }
    return out;
}

double real(const std::string& text) {
    std::size_t first = text.find_first_not_of(" \t\r\n");
    std::size_t last = text.find_last_not_of(" \t\r\n");
    // Empty or all-blank text has no first character; this must be settled before the offsets
    // become pointers.
    if (first == std::string::npos) {
        throw Error("real: \"" + text + "\" is not a number");
    }
    const char* begin = text.data() + first;
    const char* end = text.data() + last + 1;
    // std::from_chars does not accept a leading plus sign, though it does accept a minus.
    if (*begin == '+') {
        ++begin;
    }
    double value = 0.0;
    auto [stop, error] = std::from_chars(begin, end, value);
    // Parsing must use up the trimmed text: "12px" stops at the 'p' and is refused, as is a number
    // outside the range of double.
    if (error != std::errc() || stop != end) {
        throw Error("real: \"" + text + "\" is not a number");
    }
    return value;
}

} // namespace gm
