#pragma once

#include "qirno/materials/material.hpp"
#include "qirno/math/color.hpp"
#include "qirno/math/vec2.hpp"

// A material for the base shader and its subclasses: a colour multiplier, a
// texture-coordinate offset and scale and a shadow-map bias, which the base
// shader uploads whenever the material is applied.
class QIRNO_BaseMaterial : public QIRNO_Material {
public:
    static constexpr const char* ClassName_ = "QIRNO_BaseMaterial";
    static constexpr QIRNO_ClassRecord ClassRecord_{ClassName_, &QIRNO_Material::ClassRecord_};

    explicit QIRNO_BaseMaterial(std::shared_ptr<QIRNO_Shader> shader = nullptr);

    // Multiplies the base colour (channels 0 to 255) and opacity (0 to 1):
    // "qirno_BaseOpacityMultiplier".
    QIRNO_Color BaseOpacityMultiplier = QIRNO_Color(255.0, 255.0, 255.0, 1.0);
    // "qirno_TextureOffset" and "qirno_TextureScale".
    QIRNO_Vec2 TextureOffset = QIRNO_Vec2(0.0, 0.0);
    QIRNO_Vec2 TextureScale = QIRNO_Vec2(1.0, 1.0);
    // "qirno_ShadowmapBias".
    double ShadowmapBias = 0.0;

    const QIRNO_Material& copy(QIRNO_Material& dest) const override;
    std::shared_ptr<QIRNO_Material> clone() const override;
    const QIRNO_Material& to_json(nlohmann::json& json) const override;

    QIRNO_Color input_base_opacity_multiplier() const override { return BaseOpacityMultiplier; }
    QIRNO_Vec2 input_texture_offset() const override { return TextureOffset; }
    QIRNO_Vec2 input_texture_scale() const override { return TextureScale; }
    double input_shadowmap_bias() const override { return ShadowmapBias; }

protected:
    void check_json_(const nlohmann::json& json, const QIRNO_MaterialTextures& textures) const override;
    void read_json_(const nlohmann::json& json, const QIRNO_MaterialTextures& textures) override;
};
