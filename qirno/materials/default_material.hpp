#pragma once

#include "qirno/materials/base_material.hpp"
#include "qirno/math/vec3.hpp"

#include <optional>

// The physically based material: six textures on top of the base material.
// Each texture is one given from outside (shared, never deleted here) or one
// a setter baked from constant values into a one-texel sprite the material
// owns. Of each pair (NormalSmoothness / NormalRoughness, SpecularColor /
// MetallicAO) the member that holds a texture is the choice; the setters
// clear the twin. A texture member is undefined (nullopt), the engine's null
// texture (none) or a texture.
class QIRNO_DefaultMaterial : public QIRNO_BaseMaterial {
public:
    static constexpr const char* ClassName_ = "QIRNO_DefaultMaterial";
    static constexpr QIRNO_ClassRecord ClassRecord_{ClassName_, &QIRNO_BaseMaterial::ClassRecord_};

    explicit QIRNO_DefaultMaterial(std::shared_ptr<QIRNO_Shader> shader = nullptr);

    // Normal in red, green, blue; smoothness in alpha. Sprite asset 6 at first.
    std::optional<gm::Texture> NormalSmoothness;
    // Specular colour in red, green, blue. Sprite asset 4 at first.
    std::optional<gm::Texture> SpecularColor;
    // Normal in red, green, blue; roughness in alpha.
    std::optional<gm::Texture> NormalRoughness;
    // Metalness in red, ambient occlusion in green.
    std::optional<gm::Texture> MetallicAO;
    // Subsurface colour and, in alpha, its intensity. Sprite asset 8 at first.
    std::optional<gm::Texture> Subsurface;
    // Emissive colour, RGBM with range 6. Sprite asset 8 at first.
    std::optional<gm::Texture> Emissive;

    // As the material's own, returning this class so that the texture
    // setters chain after it.
    QIRNO_DefaultMaterial& set_base_opacity(double color, double alpha) {
        QIRNO_Material::set_base_opacity(color, alpha);
        return *this;
    }
    QIRNO_DefaultMaterial& set_base_opacity(const QIRNO_Color& color) {
        QIRNO_Material::set_base_opacity(color);
        return *this;
    }

    // Each bakes its texel, deletes the sprite it baked before (and its
    // twin's, clearing the twin) and returns this material. Needs a GPU
    // context. A normal of any length is normalised (not changed); values
    // are not clamped.
    QIRNO_DefaultMaterial& set_normal_smoothness(const QIRNO_Vec3& normal, double smoothness);
    QIRNO_DefaultMaterial& set_normal_roughness(const QIRNO_Vec3& normal, double roughness);
    // The colour's Alpha is not used.
    QIRNO_DefaultMaterial& set_specular_color(const QIRNO_Color& color);
    QIRNO_DefaultMaterial& set_metallic_ao(double metallic, double ao);
    // An engine colour (0xBBGGRR) and an intensity 0 to 1.
    QIRNO_DefaultMaterial& set_subsurface(double color, double intensity);
    // Channels up to 1530, six times white.
    QIRNO_DefaultMaterial& set_emissive(const QIRNO_Color& color);
    QIRNO_DefaultMaterial& set_emissive(double red, double green, double blue);

    // The sprites baked for the six members, none where nothing is baked.
    gm::Sprite normal_smoothness_sprite() const { return normalSmoothnessSprite_; }
    gm::Sprite specular_color_sprite() const { return specularColorSprite_; }
    gm::Sprite normal_roughness_sprite() const { return normalRoughnessSprite_; }
    gm::Sprite metallic_ao_sprite() const { return metallicAOSprite_; }
    gm::Sprite subsurface_sprite() const { return subsurfaceSprite_; }
    gm::Sprite emissive_sprite() const { return emissiveSprite_; }

    // Also gives `dest` (when it is a default material) the six textures:
    // its own duplicate of each baked one, the same texture otherwise.
    const QIRNO_Material& copy(QIRNO_Material& dest) const override;
    std::shared_ptr<QIRNO_Material> clone() const override;
    void destroy() override;

    std::optional<gm::Texture> input_normal_smoothness() const override { return NormalSmoothness; }
    std::optional<gm::Texture> input_normal_roughness() const override { return NormalRoughness; }
    std::optional<gm::Texture> input_specular_color() const override { return SpecularColor; }
    std::optional<gm::Texture> input_metallic_ao() const override { return MetallicAO; }
    std::optional<gm::Texture> input_subsurface() const override { return Subsurface; }
    std::optional<gm::Texture> input_emissive() const override { return Emissive; }

protected:
    void check_json_(const nlohmann::json& json, const QIRNO_MaterialTextures& textures) const override;
    void read_json_(const nlohmann::json& json, const QIRNO_MaterialTextures& textures) override;

private:
    // One texture member with the sprite baked for it.
    struct Slot {
        const char* key;
        std::optional<gm::Texture> QIRNO_DefaultMaterial::*texture;
        gm::Sprite QIRNO_DefaultMaterial::*sprite;
    };
    static const Slot slots_[6];

    void bake_(std::optional<gm::Texture>& texture, gm::Sprite& sprite, double red, double green, double blue,
               double alpha);
    void clear_twin_(std::optional<gm::Texture>& texture, gm::Sprite& sprite);

    gm::Sprite normalSmoothnessSprite_;
    gm::Sprite specularColorSprite_;
    gm::Sprite normalRoughnessSprite_;
    gm::Sprite metallicAOSprite_;
    gm::Sprite subsurfaceSprite_;
    gm::Sprite emissiveSprite_;
};
