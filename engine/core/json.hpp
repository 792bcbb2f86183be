#pragma once

// The engine's JSON builtins over nlohmann::json. Only the library's
// forward declarations come with this header: a caller that builds or reads
// a document includes <nlohmann/json.hpp> itself.

#include <nlohmann/json_fwd.hpp>

#include <string>

namespace gm {

class Value;

// The deepest nesting of arrays and objects any JSON text the engine reads
// may have: copying, comparing and writing a document recurse, so a deeper
// one could run out of stack long before a size cap refuses it.
inline constexpr int json_depth_max = 512;

// The document of a JSON text. Invalid text, the empty string included, is
// a gm::Error carrying the parser's message; so is text nesting arrays and
// objects deeper than json_depth_max, refused before it is parsed.
nlohmann::json json_parse(const std::string& text);
// json_parse for a reader with its own name for the text: the faults read
// "<what> is not valid JSON: ..." and "<what> nests arrays and objects
// deeper than 512 (at byte N)". Every JSON text the engine reads comes here.
nlohmann::json json_parse_text(const std::string& what, const std::string& text);
// A few words for a value in a message: a short scalar as JSON, a longer one
// cut to its first characters, an array or object by its kind and size, so
// that a message about a hostile value stays short whatever it holds.
std::string json_excerpt(const nlohmann::json& value);
// Compact JSON text, reals that hold whole numbers written without a
// fraction ("1", not "1.0"), as the engine writes them. pretty indents by 2.
// A document nested deeper than 512 is a gm::Error, as for json_to_value.
std::string json_stringify(const nlohmann::json& document, bool pretty = false);

// A document as the engine's values: an object becomes a struct, an array an
// array, every number a real, true and false the reals 1 and 0, null the
// null pointer. A document nested deeper than 512 is a gm::Error.
Value json_to_value(const nlohmann::json& document);
// Values as a document: structs become objects, arrays arrays, bools true
// and false, undefined and pointers null. Objects and methods have no JSON
// form and are a gm::Error, as are arrays or structs nested deeper than 512.
nlohmann::json value_to_json(const Value& value);

} // namespace gm
