#pragma once

// The string helpers the library needs beyond the engine's builtins, with the
// engine's conventions: positions count characters from 1, and a search for
// an empty text, or in an empty text, finds nothing.

#include "engine/core/value.hpp"

#include <cstdint>
#include <string>
#include <vector>

// True when the string begins with the prefix; an empty prefix never matches.
bool qirno_string_starts_with(const std::string& string, const std::string& prefix);

// Splits at the first delimiter: element 0 of `dest` gets the text before it,
// element 1 the text after it. Without a delimiter in the string (or with an
// empty delimiter) the head is the whole string and the tail "". Writes into
// the caller's `dest`, growing it to two elements when shorter, leaves any
// further elements alone, and returns it. A delimiter of several characters
// is removed whole.
std::vector<std::string>& qirno_string_split_on_first(const std::string& string, const std::string& delimiter,
                                                      std::vector<std::string>& dest);
// The same into a new two-element array.
std::vector<std::string> qirno_string_split_on_first(const std::string& string, const std::string& delimiter);

// Writes the pieces between delimiters into `output` from index 0 on,
// growing it as needed and never clearing it, and returns how many it wrote
// (at least 1). Two delimiters in a row give an empty piece, a leading one an
// empty first piece, but one delimiter at the very end gives no empty last
// piece. Linear in the length of the string; allocates only what the
// pieces need.
std::int64_t qirno_string_explode(const std::string& string, const std::string& delimiter,
                                  std::vector<std::string>& output);

// The elements in order with the delimiter between them (never at the ends);
// values in the engine's text form of gm::string. An empty array gives "".
std::string qirno_string_join_array(const std::string& delimiter, const std::vector<gm::Value>& array);
std::string qirno_string_join_array(const std::string& delimiter, const std::vector<std::string>& array);
