#pragma once

// Checked reads of material-file values. A material file is outside input,
// so every value is tested for its kind and range before a material takes
// it; each fault throws QIRNO_Exception naming the key.

#include "qirno/materials/material.hpp"

#include <nlohmann/json.hpp>

#include <string>

namespace qirno::detail {

// The value under `key`, or null when the document has no such key.
const nlohmann::json* material_json_find(const nlohmann::json& json, const char* key);

// Throws QIRNO_Exception "Invalid \"<key>\" in material JSON: expected
// <expected>!".
[[noreturn]] void material_json_refuse(const std::string& key, const std::string& expected);

// true, false, 1 or 0.
bool material_json_bool(const nlohmann::json& value, const char* key);
// A finite number.
double material_json_number(const nlohmann::json& value, const char* key);
// A whole number from `lowest` to `highest`.
int material_json_choice(const nlohmann::json& value, const char* key, int lowest, int highest);
// The texture of a texture key: the one given in `textures`, else null in
// the document (the engine's null texture). Anything else in the document
// refuses: a number there would alias whatever texture has that id.
gm::Texture material_json_texture(const nlohmann::json* value, const QIRNO_MaterialTextures& textures, const char* key);
// Whether a texture key is present, in the document or among the textures.
bool material_json_has_texture(const nlohmann::json& json, const QIRNO_MaterialTextures& textures, const char* key);

} // namespace qirno::detail
