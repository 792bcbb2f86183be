/*
 * Turns single values of a parsed material document into C++ values, or throws. Except for
 * textures, a reader gets a value the caller has already looked up, and the key serves just to
 * word the error. Numbers are read as double first, so range and wholeness are tested before any
 * narrowing.
 */
#include "qirno/materials/material_json.hpp"

#include <cmath>

namespace qirno::detail {

// The result points into `json`, so it must not outlive that document or a change to it.
const nlohmann::json* material_json_find(const nlohmann::json& json, const char* key) {
    const auto it = json.find(key);
    return it == json.end() ? nullptr : &*it;
}

void material_json_refuse(const std::string& key, const std::string& expected) {
    throw QIRNO_Exception("Invalid \"" + key + "\" in material JSON: expected " + expected + "!");
}

bool material_json_bool(const nlohmann::json& value, const char* key) {
    if (value.is_boolean())
        return value.get<bool>();
    // the engine's JSON reader gives booleans as 1 and 0, so files say either
    if (value.is_number()) {
        const double number = value.get<double>();
        // Other numbers, such as 2 or 0.5, fall through to the refusal below, which does not
        // return.
        if (number == 0.0 || number == 1.0)
            return number == 1.0;
    }
    material_json_refuse(key, "true, false, 1 or 0");
}

double material_json_number(const nlohmann::json& value, const char* key) {
    if (!value.is_number())
        material_json_refuse(key, "a number");
    const double number = value.get<double>();
    if (!std::isfinite(number))
        material_json_refuse(key, "a finite number");
    return number;
}

int material_json_choice(const nlohmann::json& value, const char* key, int lowest, int highest) {
    const std::string expected = "a whole number from " + std::to_string(lowest) + " to " + std::to_string(highest);
    if (!value.is_number())
        material_json_refuse(key, expected);
    const double number = value.get<double>();
    // The negated range test also refuses NaN, and it keeps the cast below within int. With a
    // range of 0 to 7, 2.0 gives 2, while 2.5 is refused because it truncates to 2.
    if (!(number >= lowest && number <= highest) || std::trunc(number) != number)
        material_json_refuse(key, expected);
    return static_cast<int>(number);
}

gm::Texture material_json_texture(const nlohmann::json* value, const QIRNO_MaterialTextures& textures,
                                  const char* key) {
    // A supplied texture wins before the document's value is looked at, so whatever stands under
    // the same key is not checked.
    const auto given = textures.find(key);
    if (given != textures.end())
        return given->second;
    if (value != nullptr && !value->is_null())
        material_json_refuse(key, "null or a texture named under \"__Textures\"");
    return gm::Texture();
}

bool material_json_has_texture(const nlohmann::json& json, const QIRNO_MaterialTextures& textures, const char* key) {
    return textures.count(key) != 0 || json.contains(key);
}

} // namespace qirno::detail
