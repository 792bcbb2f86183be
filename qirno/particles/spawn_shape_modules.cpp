/*
 * Spawn hooks that draw random numbers and change the position or velocity cells of one new row.
 * The two emission modules add an offset to the position already there, so their offsets add up
 * when both run. The speed module rescales the velocity it finds, so it has to run after whatever
 * sets that velocity.
 */
#include "qirno/particles/spawn_shape_modules.hpp"

#include "engine/core/ds_grid_view.hpp"
#include "engine/core/math.hpp"
#include "engine/game/random.hpp"
#include "qirno/particles/particle_emitter.hpp"

#include <cmath>

namespace {
using P = QIRNO_EParticle;
}

void QIRNO_SphereEmissionModule::on_particle_start(QIRNO_ParticleEmitter& emitter, std::int64_t row) {
    const double dx = gm::random_range(-1, 1);
    const double dy = gm::random_range(-1, 1);
    const double dz = gm::random_range(-1, 1);
    // Drawn before the zero test below, so a particle that stays put uses as many draws as one
    // that moves.
    const double distance = Inside ? gm::random(Radius) : Radius;
    const double length = gm::point_distance_3d(0, 0, 0, dx, dy, dz);
    // all three draws exactly 0 give no direction: the particle stays
    if (length == 0.0)
        return;
    // Draws of 0.3, 0 and 0.4 have length 0.5; with distance 1 the scale is 2 and the offset 0.6,
    // 0, 0.8.
    const double scale = distance / length;
    gm::RealGridView view = gm::ds_grid_real_view(emitter.Particles);
    view.at(P::PositionX, row) += dx * scale;
    view.at(P::PositionY, row) += dy * scale;
    view.at(P::PositionZ, row) += dz * scale;
}

QIRNO_AABBEmissionModule::QIRNO_AABBEmissionModule(std::shared_ptr<QIRNO_Vec3> min, std::shared_ptr<QIRNO_Vec3> max,
                                                   bool inside)
    : Min(min != nullptr ? std::move(min) : std::make_shared<QIRNO_Vec3>(-0.5)),
      Max(max != nullptr ? std::move(max) : std::make_shared<QIRNO_Vec3>(0.5)), Inside(inside) {
    inherit_(ClassRecord_);
}

void QIRNO_AABBEmissionModule::on_particle_start(QIRNO_ParticleEmitter& emitter, std::int64_t row) {
    const int face = gm::choose(0, 1, 2);
    const QIRNO_Vec3 lo = *Min, hi = *Max;
    const double mins[3] = {lo.X, lo.Y, lo.Z};
    const double maxs[3] = {hi.X, hi.Y, hi.Z};
    gm::RealGridView view = gm::ds_grid_real_view(emitter.Particles);
    for (int k = 0; k < 3; ++k) {
        // With face 1 and Inside false, Y takes one of its two bounds while X and Z fall between
        // theirs.
        const double offset = !Inside && face == k ? gm::choose(mins[k], maxs[k]) : gm::random_range(mins[k], maxs[k]);
        view.at(P::PositionX + k, row) += offset;
    }
}

void QIRNO_MixSpeedModule::on_particle_start(QIRNO_ParticleEmitter& emitter, std::int64_t row) {
    gm::RealGridView view = gm::ds_grid_real_view(emitter.Particles);
    const double vx = view.at(P::VelocityX, row), vy = view.at(P::VelocityY, row), vz = view.at(P::VelocityZ, row);
    const double speed = std::sqrt(vx * vx + vy * vy + vz * vz);
    // Velocity (3, 0, 4) has speed 5; a drawn speed of 3 gives factor 0.6 and the velocity (1.8,
    // 0, 2.4).
    const double factor = gm::lerp(From, To, gm::random(1)) / gm::max(speed, 0.001);
    view.at(P::VelocityX, row) = vx * factor;
    view.at(P::VelocityY, row) = vy * factor;
    view.at(P::VelocityZ, row) = vz * factor;
}
