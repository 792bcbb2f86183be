/*
 * Adds a colour multiplier, a texture offset and scale and a shadow bias to the general material,
 * and carries them through copying and JSON. Each of these overrides except clone() runs the
 * QIRNO_Material version first and then handles its own four values. JSON input has two halves
 * built on the same readers: check_json_ only looks for values that would be refused, and
 * read_json_ assigns them. A key that is absent leaves its member as it was.
 */
#include "qirno/materials/base_material.hpp"

#include "qirno/materials/material_json.hpp"

using namespace qirno::detail;

namespace {

// {"Red", "Green", "Blue", "Alpha"}, each a number.
QIRNO_Color read_color(const nlohmann::json& value, const char* key) {
    if (!value.is_object())
        material_json_refuse(key, "an object with \"Red\", \"Green\", \"Blue\" and \"Alpha\"");
    double channels[4];
    const char* names[4] = {"Red", "Green", "Blue", "Alpha"};
    for (int i = 0; i < 4; ++i) {
        const auto* channel = material_json_find(value, names[i]);
        // The pointer is dereferenced right after this test, so material_json_refuse must not
        // return. All four channels are required; a missing Alpha is refused, not defaulted.
        if (channel == nullptr)
            material_json_refuse(key, "an object with \"Red\", \"Green\", \"Blue\" and \"Alpha\"");
        // The channel's full path goes along, such as "BaseOpacityMultiplier.Red", so that a
        // refusal can name the exact value.
        channels[i] = material_json_number(*channel, (std::string(key) + "." + names[i]).c_str());
    }
    return QIRNO_Color(channels[0], channels[1], channels[2], channels[3]);
}

// {"X", "Y"}, each a number.
QIRNO_Vec2 read_vec2(const nlohmann::json& value, const char* key) {
    if (!value.is_object())
        material_json_refuse(key, "an object with \"X\" and \"Y\"");
    const auto* x = material_json_find(value, "X");
    const auto* y = material_json_find(value, "Y");
    if (x == nullptr || y == nullptr)
        material_json_refuse(key, "an object with \"X\" and \"Y\"");
    return QIRNO_Vec2(material_json_number(*x, (std::string(key) + ".X").c_str()),
                      material_json_number(*y, (std::string(key) + ".Y").c_str()));
}

} // namespace

QIRNO_BaseMaterial::QIRNO_BaseMaterial(std::shared_ptr<QIRNO_Shader> shader) : QIRNO_Material(std::move(shader)) {
    inherit_(ClassRecord_);
}

// Returns the source, not dest. A dest that is no QIRNO_BaseMaterial gets only what
// QIRNO_Material::copy gives it.
const QIRNO_Material& QIRNO_BaseMaterial::copy(QIRNO_Material& dest) const {
    if (&dest == this)
        return *this;
    QIRNO_Material::copy(dest);
    if (auto* base = dynamic_cast<QIRNO_BaseMaterial*>(&dest)) {
        // The argument is the destination: this method is const and could not write its own
        // colour.
        BaseOpacityMultiplier.Copy(base->BaseOpacityMultiplier);
        base->TextureOffset = TextureOffset.Clone();
        base->TextureScale = TextureScale.Clone();
        base->ShadowmapBias = ShadowmapBias;
    }
    return *this;
}

// Starts from a material with a null shader and lets copy() fill it. A subclass has to override
// this, or its clones come back as plain QIRNO_BaseMaterial objects.
std::shared_ptr<QIRNO_Material> QIRNO_BaseMaterial::clone() const {
    auto material = std::make_shared<QIRNO_BaseMaterial>();
    copy(*material);
    return material;
}

const QIRNO_Material& QIRNO_BaseMaterial::to_json(nlohmann::json& json) const {
    QIRNO_Material::to_json(json);
    // The keys and channel names here must match those that check_json_ and read_json_ look up, or
    // a written material would not read back.
    json["BaseOpacityMultiplier"] = {{"Red", BaseOpacityMultiplier.Red},
                                     {"Green", BaseOpacityMultiplier.Green},
                                     {"Blue", BaseOpacityMultiplier.Blue},
                                     {"Alpha", BaseOpacityMultiplier.Alpha}};
    json["TextureOffset"] = {{"X", TextureOffset.X}, {"Y", TextureOffset.Y}};
    json["TextureScale"] = {{"X", TextureScale.X}, {"Y", TextureScale.Y}};
    json["ShadowmapBias"] = ShadowmapBias;
    return *this;
}

void QIRNO_BaseMaterial::check_json_(const nlohmann::json& json, const QIRNO_MaterialTextures& textures) const {
    QIRNO_Material::check_json_(json, textures);
    // The value read is dropped; the call is made only for its refusal.
    if (const auto* value = material_json_find(json, "BaseOpacityMultiplier"))
        read_color(*value, "BaseOpacityMultiplier");
    if (const auto* value = material_json_find(json, "TextureOffset"))
        read_vec2(*value, "TextureOffset");
    if (const auto* value = material_json_find(json, "TextureScale"))
        read_vec2(*value, "TextureScale");
    if (const auto* value = material_json_find(json, "ShadowmapBias"))
        material_json_number(*value, "ShadowmapBias");
}

void QIRNO_BaseMaterial::read_json_(const nlohmann::json& json, const QIRNO_MaterialTextures& textures) {
    // Members are assigned one at a time, so a refusal at ShadowmapBias would come after the
    // colour, offset and scale had changed. check_json_ meets the same refusals without changing
    // anything.
    QIRNO_Material::read_json_(json, textures);
    if (const auto* value = material_json_find(json, "BaseOpacityMultiplier"))
        BaseOpacityMultiplier = read_color(*value, "BaseOpacityMultiplier");
    if (const auto* value = material_json_find(json, "TextureOffset"))
        TextureOffset = read_vec2(*value, "TextureOffset");
    if (const auto* value = material_json_find(json, "TextureScale"))
        TextureScale = read_vec2(*value, "TextureScale");
    if (const auto* value = material_json_find(json, "ShadowmapBias"))
        ShadowmapBias = material_json_number(*value, "ShadowmapBias");
}
