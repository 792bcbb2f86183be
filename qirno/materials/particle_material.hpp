#pragma once

#include "qirno/materials/default_material.hpp"

// The material of particles: a default material with the soft-particle
// distance that the particle shader sends as "qirno_SoftDistance". The
// distance is not part of the material file.
class QIRNO_ParticleMaterial : public QIRNO_DefaultMaterial {
public:
    static constexpr const char* ClassName_ = "QIRNO_ParticleMaterial";
    static constexpr QIRNO_ClassRecord ClassRecord_{ClassName_, &QIRNO_DefaultMaterial::ClassRecord_};

    explicit QIRNO_ParticleMaterial(std::shared_ptr<QIRNO_Shader> shader = nullptr);

    double SoftDistance = 0.0;

    const QIRNO_Material& copy(QIRNO_Material& dest) const override;
    std::shared_ptr<QIRNO_Material> clone() const override;
};
