/*
 * Emits a random-sized burst when a cycle starts and gives each new particle a random rotation.
 * The burst count is handed to the shared spawning helper, while the rotation is built as a
 * quaternion and written straight into the particle's row.
 */
#include "qirno/particles/burst_rotation_modules.hpp"

#include "engine/core/ds.hpp"
#include "engine/game/random.hpp"
#include "qirno/math/quaternion.hpp"
#include "qirno/particles/particle_burst.hpp"
#include "qirno/particles/particle_emitter.hpp"

void QIRNO_MixEmissionModule::on_start(QIRNO_ParticleEmitter& emitter) {
    qirno::detail::spawn_burst(emitter, gm::irandom_range(From, To));
}

void QIRNO_RandomRotationModule::on_particle_start(QIRNO_ParticleEmitter& emitter, std::int64_t row) {
    const double angle = gm::random_range(From, To);
    QIRNO_Quaternion rotation;
    rotation.FromAxisAngle(*Axis, angle);
    const double r = static_cast<double>(row);
    // The four components form one rotation, so they are written together; replacing only some
    // would mix it with the earlier rotation.
    gm::ds_grid_set(emitter.Particles, QIRNO_EParticle::RotationX, r, rotation.X);
    gm::ds_grid_set(emitter.Particles, QIRNO_EParticle::RotationY, r, rotation.Y);
    gm::ds_grid_set(emitter.Particles, QIRNO_EParticle::RotationZ, r, rotation.Z);
    gm::ds_grid_set(emitter.Particles, QIRNO_EParticle::RotationW, r, rotation.W);
}
