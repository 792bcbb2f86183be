#pragma once

// The physically based shader for sprite geometry: also sends where the
// material's textures lie on their texture pages ("qirno_BaseOpacityUV",
// "qirno_NormalWUV", "qirno_MaterialUV", each the 8 values of
// texture_get_uvs).

#include "qirno/shaders/default_shader.hpp"

class QIRNO_DefaultSpriteShader : public QIRNO_DefaultShader {
public:
    static constexpr const char* ClassName_ = "QIRNO_DefaultSpriteShader";
    static constexpr QIRNO_ClassRecord ClassRecord_{ClassName_, &QIRNO_DefaultShader::ClassRecord_};

    QIRNO_DefaultSpriteShader() { inherit_(ClassRecord_); }
    QIRNO_DefaultSpriteShader(gm::Shader shader, const QIRNO_VertexFormat& vertexFormat)
        : QIRNO_DefaultShader(shader, vertexFormat) {
        inherit_(ClassRecord_);
    }

    // The default shader's uploads, then the rectangles: of BaseOpacity
    // unless it is the null texture, and of the member of each pair that the
    // default shader left bound (the second, roughness or metallic, when both
    // are defined), unless neither is. A skipped rectangle keeps its value.
    QIRNO_DefaultSpriteShader& set_material(const QIRNO_MaterialInputs& material) override;
};

namespace qirno::detail {

// Of a pair of texture members, the one the default shader leaves bound: the
// second when it is defined, else the first (either may be undefined).
std::optional<gm::Texture> sprite_shader_bound_texture(const std::optional<gm::Texture>& first,
                                                       const std::optional<gm::Texture>& second);

} // namespace qirno::detail
