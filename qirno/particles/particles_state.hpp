#pragma once

// The particles folder's global state: its built-in resources, each built
// by its getter once and kept for the whole run.

#include <memory>
#include <optional>

class QIRNO_BaseShader;
class QIRNO_Model;
class QIRNO_ParticleMaterial;
class QIRNO_ParticleShader;
class QIRNO_VertexFormat;

namespace qirno::detail {

struct ParticlesState {
    std::shared_ptr<QIRNO_VertexFormat> qirnoVFormatParticle;
    std::shared_ptr<QIRNO_VertexFormat> qirnoVFormatParticleBatched;
    std::shared_ptr<QIRNO_ParticleShader> qirnoShaderParticleUnlit;
    std::shared_ptr<QIRNO_ParticleShader> qirnoShaderParticleLit;
    std::shared_ptr<QIRNO_BaseShader> qirnoShaderParticleDepth;
    std::shared_ptr<QIRNO_ParticleMaterial> qirnoMaterialParticleUnlit;
    std::shared_ptr<QIRNO_ParticleMaterial> qirnoMaterialParticleLit;
    // Built by the first call of its getter, not at start-up.
    std::shared_ptr<QIRNO_Model> qirnoModelParticle;
};

// The particles folder's state, the folder's member of the one library
// state; its first use makes it, registering nothing (see qirno/startup.hpp).
ParticlesState& particles_state();
// The folder's member of the one library state (qirno/library_state.hpp),
// empty until the folder starts; for its start-up and shutdown only.
std::optional<ParticlesState>& particles_state_slot();

} // namespace qirno::detail
