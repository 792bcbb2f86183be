/*
 * Each module adds its share to the acceleration columns of the live rows and writes no position
 * or velocity itself. The emitter zeroes those columns before the modules run and turns them into
 * velocity afterwards, so the shares of several modules add up and count for one update. Drag and
 * attraction are divided by the particle's mass, gravity is not.
 */
#include "qirno/particles/force_modules.hpp"

#include "engine/core/ds_grid_view.hpp"
#include "engine/core/math.hpp"
#include "qirno/particles/particle_emitter.hpp"

#include <cmath>

namespace {
using P = QIRNO_EParticle;
}

QIRNO_GravityModule::QIRNO_GravityModule(std::shared_ptr<QIRNO_Vec3> gravity)
    : Gravity(gravity != nullptr ? std::move(gravity) : std::make_shared<QIRNO_Vec3>(QIRNO_Vec3(0, 0, 1).Scale(-9.8))) {
    inherit_(ClassRecord_);
}

void QIRNO_GravityModule::on_update(QIRNO_ParticleEmitter& emitter, double deltaTime) {
    (void)deltaTime;
    const std::size_t rows = emitter.live_rows();
    // Without this return, rows - 1 would wrap around to a huge number, as the type is unsigned.
    // The region's last row is inclusive: 5 live rows give 0 to 4.
    if (rows == 0)
        return;
    const auto last = static_cast<double>(rows - 1);
    const QIRNO_Vec3 g = *Gravity;
    gm::ds_grid_add_region(emitter.Particles, P::AccelerationX, 0, P::AccelerationX, last, g.X);
    gm::ds_grid_add_region(emitter.Particles, P::AccelerationY, 0, P::AccelerationY, last, g.Y);
    gm::ds_grid_add_region(emitter.Particles, P::AccelerationZ, 0, P::AccelerationZ, last, g.Z);
}

void QIRNO_DragModule::on_update(QIRNO_ParticleEmitter& emitter, double deltaTime) {
    (void)deltaTime;
    const gm::RealGridView view = gm::ds_grid_real_view(emitter.Particles);
    const std::size_t rows = emitter.live_rows(view);
    const std::span<const double> mass = view.column(P::Mass).first(rows), drag = view.column(P::Drag).first(rows);
    const std::span<const double> v[3] = {view.column(P::VelocityX).first(rows), view.column(P::VelocityY).first(rows),
                                          view.column(P::VelocityZ).first(rows)};
    const std::span<double> a[3] = {view.column(P::AccelerationX).first(rows),
                                    view.column(P::AccelerationY).first(rows),
                                    view.column(P::AccelerationZ).first(rows)};
    for (std::size_t i = 0; i < rows; ++i) {
        const double m = mass[i];
        // Dividing by such a mass would give an infinity or NaN, which the velocity step would
        // then carry into the particle's motion.
        if (gm::real_eq(m, 0.0))
            continue;
        const double h = drag[i] * 0.5;
        // v x |v| keeps the sign that v x v would lose, so the term opposes the motion. With Drag
        // 0.2, velocity -3 and Mass 2, h is 0.1 and the acceleration gains 0.1 x 3 x 3 / 2 = 0.45.
        for (int k = 0; k < 3; ++k) a[k][i] = a[k][i] - h * v[k][i] * std::fabs(v[k][i]) / m;
    }
}

QIRNO_AttractorModule::QIRNO_AttractorModule(std::shared_ptr<QIRNO_Vec3> position, bool relative, double radius,
                                             double force)
    : Position(position != nullptr ? std::move(position) : std::make_shared<QIRNO_Vec3>()), Relative(relative),
      Radius(radius), Force(force) {
    inherit_(ClassRecord_);
    // Until the first update, position_real() gives Position itself, even when Relative.
    positionReal_ = Position;
}

void QIRNO_AttractorModule::on_update(QIRNO_ParticleEmitter& emitter, double deltaTime) {
    (void)deltaTime;
    // Resolved before the Radius test, so position_real() is current even when nothing is pulled.
    // It belongs to the module: when emitters share one, it holds the point of the emitter updated
    // last.
    positionReal_ = Relative ? std::make_shared<QIRNO_Vec3>(emitter.Position->Add(*Position)) : Position;
    // a reach of about 0 leaves no particle a distance to fall off over
    if (gm::real_eq(Radius, 0.0))
        return;
    const double x = positionReal_->X, y = positionReal_->Y, z = positionReal_->Z;
    const double r = Radius, f = Force;
    const gm::RealGridView view = gm::ds_grid_real_view(emitter.Particles);
    const std::size_t rows = emitter.live_rows(view);
    const std::span<const double> mass = view.column(P::Mass).first(rows);
    const std::span<const double> px = view.column(P::PositionX).first(rows),
                                  py = view.column(P::PositionY).first(rows),
                                  pz = view.column(P::PositionZ).first(rows);
    const std::span<double> ax = view.column(P::AccelerationX).first(rows),
                            ay = view.column(P::AccelerationY).first(rows),
                            az = view.column(P::AccelerationZ).first(rows);
    for (std::size_t i = 0; i < rows; ++i) {
        const double m = mass[i];
        if (gm::real_eq(m, 0.0))
            continue;
        const double dx = x - px[i], dy = y - py[i], dz = z - pz[i];
        const double d = std::sqrt(dx * dx + dy * dy + dz * dz);
        // a particle at the point has no direction towards it
        if (gm::real_eq(d, 0.0) || !gm::real_le(d, r))
            continue;
        // With Force 10, Radius 4, distance 1 and Mass 2 this is 10 x 0.75 / 2 = 3.75, and it
        // falls to 0 at distance 4. Dividing dx, dy and dz by d below leaves only the direction.
        const double s = f * (1 - d / r) / m;
        ax[i] += dx / d * s;
        ay[i] += dy / d * s;
        az[i] += dz / d * s;
    }
}
