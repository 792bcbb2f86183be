/*
 * Detects particles below a terrain and reacts to particles marked as collided, by ending their
 * health or calling back. The modules communicate only through the HasCollided column, so one that
 * sets the mark must run before those that should see it in the same update. Loops that call
 * outside code fetch the grid view again for each row and stop once the row is no longer live.
 */
#include "qirno/particles/collision_modules.hpp"

#include "engine/core/ds_grid_view.hpp"
#include "engine/core/math.hpp"
#include "qirno/particles/particle_emitter.hpp"

namespace {
using P = QIRNO_EParticle;
}

void QIRNO_TerrainCollisionModule::on_update(QIRNO_ParticleEmitter& emitter, double deltaTime) {
    (void)deltaTime;
    // The local copy keeps the terrain alive through the loop even if one of its own calls
    // replaces Terrain.
    const std::shared_ptr<QIRNO_ParticleTerrain> terrain = Terrain;
    if (terrain == nullptr)
        return;
    // Fixed at the start, so particles added during the loop wait for the next update.
    const std::int64_t n = emitter.ParticlesAlive;
    for (std::int64_t i = 0; i < n; ++i) {
        // taken afresh per row: the terrain is outside code
        gm::RealGridView view = gm::ds_grid_real_view(emitter.Particles);
        if (static_cast<std::size_t>(i) >= emitter.live_rows(view))
            break;
        const double x = view.at(P::PositionX, i), y = view.at(P::PositionY, i);
        const std::optional<double> h = terrain->get_height(x, y);
        if (!h || !gm::real_gt(*h, view.at(P::PositionZ, i)))
            continue;
        const std::optional<QIRNO_Vec3> normal = terrain->get_normal(x, y);
        // Fetched again because get_normal() may have changed the grid since the last view.
        view = gm::ds_grid_real_view(emitter.Particles);
        view.at(P::PositionZ, i) = *h;
        view.at(P::HasCollided, i) = 1.0;
        // Without a normal the particle is still lifted to the surface and marked, but keeps its
        // velocity.
        if (!normal)
            continue;
        const double vx = view.at(P::VelocityX, i), vy = view.at(P::VelocityY, i), vz = view.at(P::VelocityZ, i);
        const double along = vx * normal->X + vy * normal->Y + vz * normal->Z;
        // only a particle moving into the surface bounces off it
        if (!(along < 0.0))
            continue;
        // Mirrors the velocity about the normal, which must have unit length, then scales all of
        // it by Bounce. Velocity (3, 0, -4) on normal (0, 0, 1) with Bounce 0.5 has along -4 and d
        // -8, and becomes (1.5, 0, 2).
        const double d = along * 2;
        const double b = view.at(P::Bounce, i);
        view.at(P::VelocityX, i) = (vx - d * normal->X) * b;
        view.at(P::VelocityY, i) = (vy - d * normal->Y) * b;
        view.at(P::VelocityZ, i) = (vz - d * normal->Z) * b;
    }
}

void QIRNO_CollisionKillModule::on_update(QIRNO_ParticleEmitter& emitter, double deltaTime) {
    (void)deltaTime;
    const gm::RealGridView view = gm::ds_grid_real_view(emitter.Particles);
    const std::size_t rows = emitter.live_rows(view);
    const std::span<double> health = view.column(P::HealthLeft).first(rows);
    const std::span<const double> collided = view.column(P::HasCollided).first(rows);
    // HealthLeft + (HealthLeft x -1) x HasCollided: a collided particle's
    // health goes to 0, the others' stays (NaN and infinities as the
    // arithmetic has them)
    for (std::size_t i = 0; i < rows; ++i) health[i] = health[i] + (health[i] * -1.0) * collided[i];
}

void QIRNO_CollisionEventModule::on_update(QIRNO_ParticleEmitter& emitter, double deltaTime) {
    (void)deltaTime;
    // A copy, so the loop keeps calling the same function even if the callback assigns a new one.
    const CallbackFn callback = Callback;
    if (!callback)
        return;
    const std::int64_t n = emitter.ParticlesAlive;
    for (std::int64_t i = 0; i < n; ++i) {
        // taken afresh per row: the callback is outside code
        const gm::RealGridView view = gm::ds_grid_real_view(emitter.Particles);
        if (static_cast<std::size_t>(i) >= emitter.live_rows(view))
            break;
        // Tests the mark without clearing it, so a particle that stays marked is reported again on
        // each update.
        if (view.at(P::HasCollided, i) != 0.0)
            callback(emitter, i);
    }
}
