/*
 * Manages six surface textures, each either given from outside or baked from constants into a
 * small sprite that the material owns. Setters bake through bake_(), and those for paired textures
 * first empty the twin with clear_twin_(). Copying, destruction and JSON all walk the slots_
 * table, which ties each texture to its sprite. The rule throughout is that a sprite belongs to
 * exactly one material, while outside textures are shared and never deleted here.
 */
#include "qirno/materials/default_material.hpp"

#include "qirno/materials/asset_texture.hpp"
#include "qirno/materials/material_json.hpp"
#include "qirno/materials/materials_assets.hpp"
#include "qirno/shaders/shaders_assets.hpp"

using namespace qirno::detail;

// The first column is the JSON key. A new texture member needs a row here and a larger array size,
// or copy, destroy and the JSON methods will pass it by.
const QIRNO_DefaultMaterial::Slot QIRNO_DefaultMaterial::slots_[6] = {
    {"NormalSmoothness", &QIRNO_DefaultMaterial::NormalSmoothness, &QIRNO_DefaultMaterial::normalSmoothnessSprite_},
    {"SpecularColor", &QIRNO_DefaultMaterial::SpecularColor, &QIRNO_DefaultMaterial::specularColorSprite_},
    {"NormalRoughness", &QIRNO_DefaultMaterial::NormalRoughness, &QIRNO_DefaultMaterial::normalRoughnessSprite_},
    {"MetallicAO", &QIRNO_DefaultMaterial::MetallicAO, &QIRNO_DefaultMaterial::metallicAOSprite_},
    {"Subsurface", &QIRNO_DefaultMaterial::Subsurface, &QIRNO_DefaultMaterial::subsurfaceSprite_},
    {"Emissive", &QIRNO_DefaultMaterial::Emissive, &QIRNO_DefaultMaterial::emissiveSprite_},
};

// NormalRoughness and MetallicAO stay undefined, so a new material starts on the smoothness and
// specular side of both pairs.
QIRNO_DefaultMaterial::QIRNO_DefaultMaterial(std::shared_ptr<QIRNO_Shader> shader)
    : QIRNO_BaseMaterial(std::move(shader)) {
    inherit_(ClassRecord_);
    NormalSmoothness = material_asset_texture(sprite_default_normal);
    SpecularColor = material_asset_texture(sprite_default_specular);
    Subsurface = material_asset_texture(sprite_black);
    Emissive = material_asset_texture(sprite_black);
}

// Replaces whatever the slot held. An outside texture is merely let go; only the sprite baked
// earlier is deleted.
void QIRNO_DefaultMaterial::bake_(std::optional<gm::Texture>& texture, gm::Sprite& sprite, double red, double green,
                                  double blue, double alpha) {
    delete_sprite_(sprite);
    sprite = _make_sprite(red, green, blue, alpha);
    texture = gm::sprite_get_texture(sprite, 0);
}

void QIRNO_DefaultMaterial::clear_twin_(std::optional<gm::Texture>& texture, gm::Sprite& sprite) {
    texture.reset();
    delete_sprite_(sprite);
}

namespace {

// -1..1 to 0..255, before the bake truncates it.
double normal_channel(double component) { return (component * 0.5 + 0.5) * 255.0; }

} // namespace

QIRNO_DefaultMaterial& QIRNO_DefaultMaterial::set_normal_smoothness(const QIRNO_Vec3& normal, double smoothness) {
    clear_twin_(NormalRoughness, normalRoughnessSprite_);
    const QIRNO_Vec3 n = normal.Normalize();
    // A normal of (0, 0, 1) gives 127.5, 127.5 and 255, which the bake truncates to 127, 127 and
    // 255.
    bake_(NormalSmoothness, normalSmoothnessSprite_, normal_channel(n.X), normal_channel(n.Y), normal_channel(n.Z),
          smoothness);
    return *this;
}

QIRNO_DefaultMaterial& QIRNO_DefaultMaterial::set_normal_roughness(const QIRNO_Vec3& normal, double roughness) {
    clear_twin_(NormalSmoothness, normalSmoothnessSprite_);
    const QIRNO_Vec3 n = normal.Normalize();
    bake_(NormalRoughness, normalRoughnessSprite_, normal_channel(n.X), normal_channel(n.Y), normal_channel(n.Z),
          roughness);
    return *this;
}

QIRNO_DefaultMaterial& QIRNO_DefaultMaterial::set_specular_color(const QIRNO_Color& color) {
    clear_twin_(MetallicAO, metallicAOSprite_);
    bake_(SpecularColor, specularColorSprite_, color.Red, color.Green, color.Blue, 1.0);
    return *this;
}

QIRNO_DefaultMaterial& QIRNO_DefaultMaterial::set_metallic_ao(double metallic, double ao) {
    clear_twin_(SpecularColor, specularColorSprite_);
    // Metallic 1 and occlusion 0.5 give red 255 and green 127.5; blue and alpha are unused.
    bake_(MetallicAO, metallicAOSprite_, metallic * 255.0, ao * 255.0, 0.0, 0.0);
    return *this;
}

QIRNO_DefaultMaterial& QIRNO_DefaultMaterial::set_subsurface(double color, double intensity) {
    // an engine colour is a whole number of 24 bits; anything else reads as black
    const auto bits = color >= 0.0 && color < 16777216.0 ? static_cast<std::int64_t>(color) : std::int64_t{0};
    // Red is the lowest byte: 0xFF8000 splits into red 0, green 128 and blue 255. Subsurface has
    // no twin to clear.
    bake_(Subsurface, subsurfaceSprite_, static_cast<double>(bits & 255), static_cast<double>((bits >> 8) & 255),
          static_cast<double>((bits >> 16) & 255), intensity);
    return *this;
}

QIRNO_DefaultMaterial& QIRNO_DefaultMaterial::set_emissive(const QIRNO_Color& color) {
    const std::vector<double> rgbm = color.ToRGBM();
    // The three colour parts are scaled to 0 to 255, while the shared multiplier goes into alpha
    // unscaled, as bake_ takes alpha in the other setters.
    bake_(Emissive, emissiveSprite_, rgbm[0] * 255.0, rgbm[1] * 255.0, rgbm[2] * 255.0, rgbm[3]);
    return *this;
}

QIRNO_DefaultMaterial& QIRNO_DefaultMaterial::set_emissive(double red, double green, double blue) {
    return set_emissive(QIRNO_Color(red, green, blue));
}

const QIRNO_Material& QIRNO_DefaultMaterial::copy(QIRNO_Material& dest) const {
    // This test is needed here as well as in the base class: the loop below deletes the
    // destination's sprite before duplicating the source's, which on a self-copy would be the same
    // sprite.
    if (&dest == this)
        return *this;
    QIRNO_BaseMaterial::copy(dest);
    auto* target = dynamic_cast<QIRNO_DefaultMaterial*>(&dest);
    if (target == nullptr)
        return *this;
    for (const Slot& slot : slots_) {
        gm::Sprite& destSprite = target->*slot.sprite;
        delete_sprite_(destSprite);
        const gm::Sprite ownSprite = this->*slot.sprite;
        if (!ownSprite.is_none()) {
            // A duplicate gives dest a sprite of its own, so that either material can rebake or be
            // destroyed without taking the other's texture away.
            destSprite = gm::sprite_duplicate(ownSprite);
            target->*slot.texture = gm::sprite_get_texture(destSprite, 0);
        } else {
            target->*slot.texture = this->*slot.texture;
        }
    }
    return *this;
}

std::shared_ptr<QIRNO_Material> QIRNO_DefaultMaterial::clone() const {
    auto material = std::make_shared<QIRNO_DefaultMaterial>();
    copy(*material);
    return material;
}

// Deletes the baked sprites only; textures given from outside belong to someone else.
void QIRNO_DefaultMaterial::destroy() {
    QIRNO_BaseMaterial::destroy();
    for (const Slot& slot : slots_)
        if (!(this->*slot.sprite).is_none())
            gm::sprite_delete(this->*slot.sprite);
}

void QIRNO_DefaultMaterial::check_json_(const nlohmann::json& json, const QIRNO_MaterialTextures& textures) const {
    QIRNO_BaseMaterial::check_json_(json, textures);
    // An absent key passes a null pointer here, which material_json_texture has to accept. The
    // texture is dropped; only a refusal matters.
    for (const Slot& slot : slots_) material_json_texture(material_json_find(json, slot.key), textures, slot.key);
}

void QIRNO_DefaultMaterial::read_json_(const nlohmann::json& json, const QIRNO_MaterialTextures& textures) {
    QIRNO_BaseMaterial::read_json_(json, textures);
    // the twin of a pair is left as it is
    for (const Slot& slot : slots_) {
        // Without a texture for this key, the slot keeps both its texture and its baked sprite.
        if (!material_json_has_texture(json, textures, slot.key))
            continue;
        // The slot is about to hold an outside texture, so the sprite baked for it has no further
        // use.
        delete_sprite_(this->*slot.sprite);
        this->*slot.texture = material_json_texture(material_json_find(json, slot.key), textures, slot.key);
    }
}
