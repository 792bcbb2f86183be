#pragma once

// The engine's string builtins and the platform variables os_type and
// working_directory.
//
// Strings are UTF-8; positions and lengths count characters (code points),
// the first character at position 1, as the engine's do.

#include <cstdint>
#include <string>

namespace gm {

std::int64_t string_length(const std::string& str);
// The position of the first sub in str (engine argument order: the
// substring first), or 0 when it is absent or either text is empty.
std::int64_t string_pos(const std::string& sub, const std::string& str);
// The position of the last sub in str, or 0.
std::int64_t string_last_pos(const std::string& sub, const std::string& str);
// count characters from index. An index below 1 counts from 1; a count that
// runs past the end stops there; count <= 0, or an index past the end, gives "".
std::string string_copy(const std::string& str, std::int64_t index, std::int64_t count);
// str without the count characters from index, with string_copy's clipping.
std::string string_delete(const std::string& str, std::int64_t index, std::int64_t count);
// sub put in front of the character at index (index past the end appends).
std::string string_insert(const std::string& sub, const std::string& str, std::int64_t index);
// Every (or the first) non-overlapping sub, left to right, replaced by
// replacement; an empty sub changes nothing.
std::string string_replace_all(const std::string& str, const std::string& sub, const std::string& replacement);
std::string string_replace(const std::string& str, const std::string& sub, const std::string& replacement);
// Non-overlapping occurrences; 0 for an empty sub.
std::int64_t string_count(const std::string& sub, const std::string& str);
// The character at index, or "" outside the string.
std::string string_char_at(const std::string& str, std::int64_t index);
// ASCII letters only; other characters stay.
std::string string_upper(const std::string& str);
std::string string_lower(const std::string& str);
std::string string_repeat(const std::string& str, std::int64_t count);
// The engine's real() of a text: leading and trailing spaces allowed, then a
// decimal number. Anything else is a gm::Error naming the text.
double real(const std::string& text);

// ---- platform -----------------------------------------------------------

inline constexpr int os_windows = 0;
inline constexpr int os_macosx = 1;
inline constexpr int os_ios = 3;
inline constexpr int os_android = 4;
inline constexpr int os_linux = 6;

// The platform the game runs on: os_linux here, unless a test set another.
int os_type();
void set_os_type_for_tests(int type);

// The game folder, ending in "/": the process's current folder at the
// first call, unless set. Relative paths given to the file builtins are
// resolved against it.
std::string working_directory();
// A trailing "/" is added when missing.
void set_working_directory(const std::string& folder);

} // namespace gm
