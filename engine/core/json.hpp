#pragma once

// The engine's JSON builtins over nlohmann::json. Only the library's
// forward declarations come with this header: a caller that builds or reads
// a document includes <nlohmann/json.hpp> itself.

#include <nlohmann/json_fwd.hpp>

#include <string>

namespace gm {

class Value;

// The document of a JSON text. Invalid text, the empty string included, is
// a gm::Error carrying the parser's message.
nlohmann::json json_parse(const std::string& text);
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
