/*
 * Sends one more uniform after the default shader's uploads, to whichever shader is current.
 */
#include "qirno/materials/particle_shader.hpp"

#include "qirno/materials/particle_material.hpp"

QIRNO_ParticleShader& QIRNO_ParticleShader::set_material(const QIRNO_MaterialInputs& material) {
    QIRNO_DefaultShader::set_material(material);
    const auto* particle = dynamic_cast<const QIRNO_ParticleMaterial*>(&material);
    // The 0 is sent too, as a uniform otherwise keeps the distance of the material before.
    gm::shader_set_uniform_f(gm::shader_get_uniform(gm::shader_current(), "qirno_SoftDistance"),
                             particle != nullptr ? particle->SoftDistance : 0.0);
    return *this;
}
