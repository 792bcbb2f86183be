#pragma once

// The built-in particle resources: each getter builds its object on its
// first call and returns that same object for the rest of the run.
//
// The quad model's format plus the batch's Ids is exactly the batched
// particle format, the one format the particle shaders hold a program for,
// so the quad and the two materials go together.

#include <memory>

class QIRNO_BaseShader;
class QIRNO_Model;
class QIRNO_ParticleMaterial;
class QIRNO_ParticleShader;
class QIRNO_VertexFormat;

namespace qirno::detail {

// Position and texture coordinates (hash 5).
const std::shared_ptr<QIRNO_VertexFormat>& qirno_vformat_particle();
// Position, texture coordinates and the copy index (hash 133).
const std::shared_ptr<QIRNO_VertexFormat>& qirno_vformat_particle_batched();
// Programs 16, 28 and 24, each for the batched format only.
const std::shared_ptr<QIRNO_ParticleShader>& qirno_shader_particle_unlit();
const std::shared_ptr<QIRNO_ParticleShader>& qirno_shader_particle_lit();
const std::shared_ptr<QIRNO_BaseShader>& qirno_shader_particle_depth();
// Forward pass only, sprite 11 as BaseOpacity, alpha test 0.01, blended,
// no depth writes; the lit one is a clone with the lit shader and a shadow
// map bias of 0.01.
const std::shared_ptr<QIRNO_ParticleMaterial>& qirno_material_particle_unlit();
const std::shared_ptr<QIRNO_ParticleMaterial>& qirno_material_particle_lit();
// One unit quad from -0.5 to 0.5 in X and Y, node "Root", material slot
// "Material" holding the unlit particle material itself.
const std::shared_ptr<QIRNO_Model>& qirno_model_particle();

} // namespace qirno::detail

// The built-in particle materials and quad, for a game's own systems.
inline const std::shared_ptr<QIRNO_ParticleMaterial>& qirno_builtin_material_particle_unlit() {
    return qirno::detail::qirno_material_particle_unlit();
}
inline const std::shared_ptr<QIRNO_ParticleMaterial>& qirno_builtin_material_particle_lit() {
    return qirno::detail::qirno_material_particle_lit();
}
inline const std::shared_ptr<QIRNO_Model>& qirno_builtin_model_particle() {
    return qirno::detail::qirno_model_particle();
}
