/*
 * Keeps the live particles packed in the first rows of a grid and moves them one step per update.
 * An update advances the clock, removes dead rows, steps the positions, runs the modules and then
 * steps the velocities. The last three depend on their order: the position step clears the
 * accelerations, the modules add to them, and the velocity step averages them with those saved an
 * update earlier. Module hooks may spawn or change the module list, so the loops test their bounds
 * again as they go.
 */
#include "qirno/particles/particle_emitter.hpp"

#include "engine/core/ds_grid_view.hpp"
#include "engine/core/math.hpp"
#include "qirno/core/exception.hpp"
#include "qirno/particles/particle_messages.hpp"
#include "qirno/particles/particle_module.hpp"
#include "qirno/particles/particle_system.hpp"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

using P = QIRNO_EParticle;

// The values columns 1 to 31 take at spawn; the position columns are
// written from the spawn position after them.
constexpr double spawn_defaults[P::SIZE] = {
    0.0,                      // Id: not written
    1.0,                      // IsAlive
    0.0,                      // TimeAlive
    1.0,                      // Health
    1.0,                      // HealthLeft
    0.0,   0.0,   0.0,        // position
    0.0,   0.0,   0.0,        // velocity
    0.0,   0.0,   0.0,        // acceleration
    1.0,                      // Mass
    0.0,                      // Drag
    0.0,                      // Bounce
    0.0,                      // HasCollided
    0.0,   0.0,   0.0,        // previous acceleration
    0.0,   0.0,   0.0,   1.0, // rotation
    1.0,   1.0,   1.0,        // scale
    255.0, 255.0, 255.0, 1.0, // colour
};

} // namespace

QIRNO_ParticleEmitter::QIRNO_ParticleEmitter(std::shared_ptr<QIRNO_Vec3> position,
                                             std::shared_ptr<QIRNO_ParticleSystem> system) {
    inherit_(ClassRecord_);
    if (system == nullptr)
        throw QIRNO_Exception("QIRNO_ParticleEmitter: no particle system given");
    if (system->ParticleCount < 1)
        throw QIRNO_Exception("QIRNO_ParticleEmitter: the system's ParticleCount " +
                              std::to_string(system->ParticleCount) + " is below 1");
    if (system->ParticleCount > QIRNO_ParticleSystem::MaxParticleCount)
        throw QIRNO_Exception("QIRNO_ParticleEmitter: the system's ParticleCount " +
                              std::to_string(system->ParticleCount) + " is past the most an emitter holds, " +
                              std::to_string(QIRNO_ParticleSystem::MaxParticleCount));
    Position = position != nullptr ? std::move(position) : std::make_shared<QIRNO_Vec3>(0.0, 0.0, 0.0);
    System = std::move(system);
    rowCount_ = System->ParticleCount;
    Particles = gm::ds_grid_create(P::SIZE, static_cast<double>(rowCount_));
    GridCompute = gm::ds_grid_create(4, static_cast<double>(rowCount_));
    gm::ds_grid_clear(Particles, 0.0);
    gm::RealGridView view = gm::ds_grid_real_view(Particles);
    std::span<double> ids = view.column(P::Id);
    // Ids start as the row numbers. Spawning leaves them alone and removal swaps them between two
    // rows, so the emitter itself keeps them distinct.
    for (std::int64_t i = 0; i < rowCount_; ++i) ids[static_cast<std::size_t>(i)] = static_cast<double>(i);
}

void QIRNO_ParticleEmitter::check_alive_(const char* function) const {
    if (destroyed_)
        throw QIRNO_Exception(std::string("QIRNO_ParticleEmitter.") + function + ": the emitter was destroyed");
}

bool QIRNO_ParticleEmitter::spawn_particle(std::optional<QIRNO_Vec3> position) {
    check_alive_("spawn_particle");
    // update() moves the clock before it runs the modules, so without Loop a burst in the very
    // update that ends the cycle is refused: with Duration 1, a step from 0.9 to 1.0 spawns
    // nothing.
    if (!System->Loop && gm::real_ge(time_, System->Duration))
        return false;

    gm::RealGridView view = gm::ds_grid_real_view(Particles);
    const std::int64_t count = particle_capacity();
    if (count < 1)
        return false;
    const auto alive = static_cast<std::int64_t>(live_rows(view));
    std::int64_t row;
    if (count - alive > 0) {
        row = alive;
        ParticlesAlive = alive + 1;
    } else {
        // The ring position may lie past a capacity lowered since. With position 7 and capacity 4,
        // row 3 is overwritten and the ring goes on at 0.
        row = std::min(particleSpawnNext_, count - 1);
        if (++particleSpawnNext_ >= count)
            particleSpawnNext_ = 0;
    }

    const QIRNO_Vec3 at = position ? *position : *Position;
    // Column 0 is skipped, so the new particle takes over the Id its row already has.
    for (int c = 1; c < P::SIZE; ++c) view.at(c, row) = spawn_defaults[c];
    view.at(P::PositionX, row) = at.X;
    view.at(P::PositionY, row) = at.Y;
    view.at(P::PositionZ, row) = at.Z;

    const QIRNO_ParticleSystem::ModuleList& modules = System->Modules;
    // With the size fixed here, modules added by a hook wait for the next spawn; the second test
    // in the loop covers a list that got shorter. The shared_ptr copy keeps a module alive if its
    // own hook takes it off the list.
    const std::size_t n = modules.size();
    for (std::size_t i = 0; i < n && i < modules.size(); ++i) {
        const std::shared_ptr<QIRNO_ParticleModule> module = modules[i];
        if (module != nullptr && module->Enabled)
            module->on_particle_start(*this, row);
    }
    return true;
}

std::size_t QIRNO_ParticleEmitter::live_rows(const gm::RealGridView& view) const {
    return static_cast<std::size_t>(std::clamp<std::int64_t>(ParticlesAlive, 0, view.height()));
}

std::size_t QIRNO_ParticleEmitter::live_rows() const {
    return static_cast<std::size_t>(std::clamp<std::int64_t>(ParticlesAlive, 0, gm::ds_grid_height(Particles)));
}

std::int64_t QIRNO_ParticleEmitter::particle_capacity() const {
    // a count changed since the grids were made never reaches past them
    const std::int64_t count = std::clamp<std::int64_t>(System->ParticleCount, 1, rowCount_);
    return std::min(count, gm::ds_grid_height(Particles));
}

// The reference stays valid while other modules' timers are added, as a std::map does not move its
// entries and only those of freed modules are erased. QIRNO_EmissionOverTimeModule needs this: it
// writes its timer after a burst.
double& QIRNO_ParticleEmitter::module_timer(const QIRNO_ParticleModule& module) {
    const std::shared_ptr<const void>& identity = module.identity();
    if (const auto found = moduleTimers_.find(identity); found != moduleTimers_.end())
        return found->second;
    // a module new to this emitter: forget the ones freed since
    std::erase_if(moduleTimers_, [](const auto& entry) { return entry.first.expired(); });
    return moduleTimers_.emplace(identity, 0.0).first->second;
}

bool QIRNO_ParticleEmitter::finished(bool particlesDead) const {
    if (System->Loop)
        return false;
    return gm::real_ge(time_, System->Duration) && (!particlesDead || ParticlesAlive == 0);
}

// After a removal i stays put, as the row now holds what was the last particle, not yet tested.
// With rows A B C D and B dead, D moves to row 1, three rows are left, and row 1 is tested again.
void QIRNO_ParticleEmitter::remove_dead_() {
    const QIRNO_ParticleSystem::ModuleList& modules = System->Modules;
    gm::RealGridView view = gm::ds_grid_real_view(Particles);
    std::span<const double> health = view.column(P::HealthLeft);
    for (std::size_t i = 0; i < live_rows(view);) {
        // Health within the epsilon of 0 counts as used up.
        if (gm::real_gt(health[i], 0.0)) {
            ++i;
            continue;
        }
        // The hooks run before the row is overwritten, so they can still read the dying particle's
        // values.
        const std::size_t n = modules.size();
        for (std::size_t m = 0; m < n && m < modules.size(); ++m) {
            const std::shared_ptr<QIRNO_ParticleModule> module = modules[m];
            if (module != nullptr && module->Enabled)
                module->on_particle_finish(*this, static_cast<std::int64_t>(i));
        }
        // taken afresh: a hook may have written or resized the grid, or moved
        // ParticlesAlive
        view = gm::ds_grid_real_view(Particles);
        health = view.column(P::HealthLeft);
        const std::size_t live = live_rows(view);
        if (i >= live)
            break;
        const auto row = static_cast<std::int64_t>(i), last = static_cast<std::int64_t>(live) - 1;
        // Saved because the copy below overwrites it. If this row has Id 7 and the last row Id 4,
        // they end as 4 and 7, and the next spawn into the freed row takes 7.
        const double id = view.at(P::Id, row);
        gm::ds_grid_set_grid_region(Particles, Particles, 0, static_cast<double>(last), P::SIZE - 1,
                                    static_cast<double>(last), 0, static_cast<double>(row));
        view = gm::ds_grid_real_view(Particles);
        view.at(P::Id, last) = id;
        view.at(P::IsAlive, last) = 0.0;
        health = view.column(P::HealthLeft);
        ParticlesAlive = last;
    }
}

// Each pass below is the whole-region arithmetic of the update fused into one
// loop over the live rows: the same operations on the same values in the
// same order, so the same bits, without a trip through the scratch grid.

void QIRNO_ParticleEmitter::integrate_positions_(double deltaSeconds) {
    const gm::RealGridView view = gm::ds_grid_real_view(Particles);
    const std::size_t rows = live_rows(view);
    const double halfDeltaSquared = deltaSeconds * deltaSeconds * 0.5;
    const std::span<double> collided = view.column(P::HasCollided).first(rows),
                            age = view.column(P::TimeAlive).first(rows);
    for (std::size_t i = 0; i < rows; ++i) {
        collided[i] = 0.0;
        age[i] = age[i] + deltaSeconds;
    }
    for (int k = 0; k < 3; ++k) {
        const std::span<double> p = view.column(P::PositionX + k).first(rows),
                                a = view.column(P::AccelerationX + k).first(rows);
        const std::span<const double> v = view.column(P::VelocityX + k).first(rows),
                                      prev = view.column(P::AccelerationPrevX + k).first(rows);
        for (std::size_t i = 0; i < rows; ++i) {
            // Uses the acceleration saved by the last velocity step. With velocity 2, that
            // acceleration at -10 and a step of 0.1 s, the move is 0.2 - 0.05 = 0.15.
            p[i] = (p[i] + v[i] * deltaSeconds) + prev[i] * halfDeltaSquared;
            a[i] = 0.0;
        }
    }
}

void QIRNO_ParticleEmitter::integrate_velocities_(double deltaSeconds) {
    const gm::RealGridView view = gm::ds_grid_real_view(Particles);
    const std::size_t rows = live_rows(view);
    const double halfDelta = deltaSeconds * 0.5;
    for (int k = 0; k < 3; ++k) {
        const std::span<double> v = view.column(P::VelocityX + k).first(rows),
                                prev = view.column(P::AccelerationPrevX + k).first(rows);
        const std::span<const double> a = view.column(P::AccelerationX + k).first(rows);
        for (std::size_t i = 0; i < rows; ++i) {
            // A new particle has a previous acceleration of 0, so under -9.8 a step of 0.1 s first
            // adds -0.49 and the next one -0.98.
            v[i] = v[i] + (prev[i] + a[i]) * halfDelta;
            prev[i] = a[i];
        }
    }
}

QIRNO_ParticleEmitter& QIRNO_ParticleEmitter::update(double deltaTime) {
    check_alive_("update");
    // NaN or an infinity would leave the clock and the positions so for good
    if (!std::isfinite(deltaTime))
        throw QIRNO_Exception("QIRNO_ParticleEmitter.update: the delta time " +
                              qirno::detail::particle_real_text(deltaTime) + " is not a finite number of microseconds");
    if (finished(true))
        return *this;

    const double deltaSeconds = deltaTime * 0.000001;
    // A zero delta at time 0 does not use up the start: on_start waits for the first update that
    // moves the clock.
    const bool start = gm::real_eq(time_, 0.0) && gm::real_ne(deltaTime, 0.0);
    time_ += deltaSeconds;
    // Kept in a variable because a looping clock is reset before the modules run, and on_finish
    // still has to be called. The overshoot is dropped: with Duration 1, 0.95 + 0.1 restarts at 0,
    // not at 0.05.
    const bool timeOut = gm::real_ge(time_, System->Duration);
    if (timeOut && System->Loop)
        time_ = 0.0;

    remove_dead_();
    if (ParticlesAlive > 0)
        integrate_positions_(deltaSeconds);

    const QIRNO_ParticleSystem::ModuleList& modules = System->Modules;
    const std::size_t n = modules.size();
    for (std::size_t i = 0; i < n && i < modules.size(); ++i) {
        const std::shared_ptr<QIRNO_ParticleModule> module = modules[i];
        if (module == nullptr || !module->Enabled)
            continue;
        // The hooks run module by module, so a later module's on_start comes after an earlier
        // one's on_update.
        if (start)
            module->on_start(*this);
        module->on_update(*this, deltaTime);
        if (timeOut)
            module->on_finish(*this);
    }

    // The count is read again since modules may have spawned. Such particles skip this update's
    // position step but get the velocity step, with just the forces added after their spawn.
    if (ParticlesAlive > 0)
        integrate_velocities_(deltaSeconds);
    return *this;
}

void QIRNO_ParticleEmitter::destroy() {
    if (destroyed_)
        return;
    // Set first, so that a call to destroy() from within the base clean-up returns at once.
    destroyed_ = true;
    QIRNO_Class::destroy();
    gm::ds_grid_destroy(Particles);
    gm::ds_grid_destroy(GridCompute);
}
