#pragma once

// The shader class of particle materials: the default shader's uploads, then
// the material's soft-particle distance as "qirno_SoftDistance".

#include "qirno/shaders/default_shader.hpp"

class QIRNO_ParticleShader : public QIRNO_DefaultShader {
public:
    static constexpr const char* ClassName_ = "QIRNO_ParticleShader";
    static constexpr QIRNO_ClassRecord ClassRecord_{ClassName_, &QIRNO_DefaultShader::ClassRecord_};

    QIRNO_ParticleShader() { inherit_(ClassRecord_); }
    QIRNO_ParticleShader(gm::Shader shader, const QIRNO_VertexFormat& vertexFormat)
        : QIRNO_DefaultShader(shader, vertexFormat) {
        inherit_(ClassRecord_);
    }

    // A material that is not a particle material sends a distance of 0.
    QIRNO_ParticleShader& set_material(const QIRNO_MaterialInputs& material) override;
};
