#pragma once

// What the library's shaders read of a material when it is applied. The
// materials folder sits above this one, so its classes derive from this and
// answer for their own members; a material without one of them reads as a
// new base material does.

#include "qirno/math/color.hpp"
#include "qirno/math/vec2.hpp"

#include "engine/gpu/texture.hpp"

#include <optional>

class QIRNO_MaterialInputs {
public:
    virtual ~QIRNO_MaterialInputs() = default;

    // Red, green and blue 0-255, alpha 0-1.
    virtual QIRNO_Color input_base_opacity_multiplier() const { return QIRNO_Color(); }
    virtual double input_alpha_test() const { return 1.0; }
    virtual QIRNO_Vec2 input_texture_offset() const { return QIRNO_Vec2(0.0, 0.0); }
    virtual QIRNO_Vec2 input_texture_scale() const { return QIRNO_Vec2(1.0, 1.0); }
    virtual double input_shadowmap_bias() const { return 0.0; }

    // The physically based textures. Empty stands for undefined (the shader
    // then sends nothing for that pair); a none texture is the engine's null
    // pointer, which is sent.
    virtual std::optional<gm::Texture> input_normal_smoothness() const { return std::nullopt; }
    virtual std::optional<gm::Texture> input_normal_roughness() const { return std::nullopt; }
    virtual std::optional<gm::Texture> input_specular_color() const { return std::nullopt; }
    virtual std::optional<gm::Texture> input_metallic_ao() const { return std::nullopt; }
    virtual std::optional<gm::Texture> input_subsurface() const { return std::nullopt; }
    virtual std::optional<gm::Texture> input_emissive() const { return std::nullopt; }
};
