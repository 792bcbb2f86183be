/*
 * Adds one distance to the default material and carries it through copying and cloning. A clone
 * starts with a null shader and gets its contents from copy, so a field added here must be added
 * there too.
 */
#include "qirno/materials/particle_material.hpp"

QIRNO_ParticleMaterial::QIRNO_ParticleMaterial(std::shared_ptr<QIRNO_Shader> shader)
    : QIRNO_DefaultMaterial(std::move(shader)) {
    inherit_(ClassRecord_);
}

const QIRNO_Material& QIRNO_ParticleMaterial::copy(QIRNO_Material& dest) const {
    if (&dest == this)
        return *this;
    QIRNO_DefaultMaterial::copy(dest);
    if (auto* target = dynamic_cast<QIRNO_ParticleMaterial*>(&dest))
        target->SoftDistance = SoftDistance;
    return *this;
}

std::shared_ptr<QIRNO_Material> QIRNO_ParticleMaterial::clone() const {
    auto material = std::make_shared<QIRNO_ParticleMaterial>();
    copy(*material);
    return material;
}
