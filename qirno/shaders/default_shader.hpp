#pragma once

// The physically based shader class: a base shader that also hands the
// current program a material's textures. "qirno_NormalW" carries the normal
// with smoothness, or with roughness when "qirno_IsRoughness" is 1;
// "qirno_Material" a specular colour, or metallic and ambient occlusion when
// "qirno_IsMetallic" is 1; then "qirno_Subsurface" and "qirno_Emissive".
// Textures are passed on as given and never read here.

#include "qirno/shaders/base_shader.hpp"

class QIRNO_DefaultShader : public QIRNO_BaseShader {
public:
    static constexpr const char* ClassName_ = "QIRNO_DefaultShader";
    static constexpr QIRNO_ClassRecord ClassRecord_{ClassName_, &QIRNO_BaseShader::ClassRecord_};

    QIRNO_DefaultShader() { inherit_(ClassRecord_); }
    explicit QIRNO_DefaultShader(gm::Shader shader) : QIRNO_BaseShader(shader) { inherit_(ClassRecord_); }
    QIRNO_DefaultShader(gm::Shader shader, const QIRNO_VertexFormat& vertexFormat)
        : QIRNO_BaseShader(shader, vertexFormat) {
        inherit_(ClassRecord_);
    }

    // Each sets its pair's flag (where it has one) and binds the texture.
    virtual QIRNO_DefaultShader& set_normal_smoothness(gm::Texture texture);
    virtual QIRNO_DefaultShader& set_specular_color(gm::Texture texture);
    virtual QIRNO_DefaultShader& set_normal_roughness(gm::Texture texture);
    virtual QIRNO_DefaultShader& set_metallic_ao(gm::Texture texture);
    virtual QIRNO_DefaultShader& set_subsurface(gm::Texture texture);
    virtual QIRNO_DefaultShader& set_emissive(gm::Texture texture);

    // The base shader's uploads, then the textures. A pair with neither
    // member defined sends nothing, so the program keeps the last one; with
    // both defined the second member (roughness, metallic) is the one left
    // bound. Subsurface and emission are always sent.
    QIRNO_DefaultShader& set_material(const QIRNO_MaterialInputs& material) override;

private:
    // The texture pairs' flag and sampler locations on the program they were
    // looked up on, looked up again whenever the current shader or its build
    // differs (as the base shader's per-draw uniforms are).
    struct TextureSlots {
        ProgramStamp stamp;
        int isRoughness = -1;
        int isMetallic = -1;
        int normalW = -1;
        int material = -1;
        int subsurface = -1;
        int emissive = -1;
    };
    const TextureSlots& texture_slots_();
    TextureSlots textureSlots_;
};
