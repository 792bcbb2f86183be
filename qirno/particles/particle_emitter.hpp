#pragma once

#include "engine/core/ds.hpp"
#include "qirno/core/class.hpp"
#include "qirno/math/vec3.hpp"
#include "qirno/particles/particle_property.hpp"
#include "qirno/render/render_command.hpp"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <map>
#include <optional>

namespace gm {
class RealGridView;
}

class QIRNO_Material;
class QIRNO_ParticleModule;
class QIRNO_ParticleSystem;

// One running instance of a particle system at a place in the world. It owns
// the property grid (one row per particle slot, the QIRNO_EParticle columns)
// and a four-column scratch grid of the same height; live particles fill rows
// 0 to ParticlesAlive - 1 without gaps, in no particular order.
//
// Each update removes the particles whose HealthLeft is used up (the last
// live row moves into the gap, identifiers travel with their particles),
// moves the rest by velocity Verlet, runs the modules and turns the
// accelerations they gathered into velocity. Each pass over the live
// particles runs the arithmetic of whole-region grid operations over the
// live rows.
class QIRNO_ParticleEmitter : public QIRNO_Class {
public:
    static constexpr const char* ClassName_ = "QIRNO_ParticleEmitter";
    static constexpr QIRNO_ClassRecord ClassRecord_{ClassName_, &QIRNO_Class::ClassRecord_};

    // What the drawing hands its batch arrays to: the material (never null)
    // and one array of batch size x 16 reals per group of particles.
    using DrawMethod = std::function<void(const std::shared_ptr<QIRNO_Material>& material, QIRNO_RealArrayList data)>;

    // Keeps `position` itself, shared with whoever else holds it, so moving
    // that vector moves where new particles appear; a null position takes a
    // new (0, 0, 0). The grids get the system's ParticleCount rows. A null
    // system is a QIRNO_Exception.
    QIRNO_ParticleEmitter(std::shared_ptr<QIRNO_Vec3> position, std::shared_ptr<QIRNO_ParticleSystem> system);

    std::shared_ptr<QIRNO_Vec3> Position;
    std::shared_ptr<QIRNO_ParticleSystem> System;
    // QIRNO_EParticle::SIZE columns by the row count; owned.
    gm::DsGrid Particles;
    // 4 columns by the row count: scratch for the modules' whole-column
    // arithmetic; it means nothing between two uses.
    gm::DsGrid GridCompute;
    // 0 to the row count.
    std::int64_t ParticlesAlive = 0;
    // ParticlesAlive held to 0 to the rows Particles has now (`view` is a
    // view of it): the rows every pass over the live particles touches, so
    // that a ParticlesAlive set past the grid, or a grid a hook shrank, never
    // takes a pass outside it.
    std::size_t live_rows(const gm::RealGridView& view) const;
    std::size_t live_rows() const;
    // The rows a spawn may take: the system's ParticleCount held to the rows
    // of the grids, as they were made and as they are now.
    std::int64_t particle_capacity() const;

    // Spawns one particle at `position`, or at Position where it is now when
    // none is given, into the first free row, or over the live particle of
    // the ring's next row when every row is live (that particle gets no
    // on_particle_finish). Writes the defaults, then runs the enabled
    // modules' on_particle_start in list order. False, with nothing changed,
    // once a cycle of a system that does not loop is over, or while a grid
    // shrunk to no row leaves no row to take.
    bool spawn_particle(std::optional<QIRNO_Vec3> position = std::nullopt);
    // Advances by `deltaTime` microseconds; nothing at all once finished(true).
    // A negative delta steps the clock back as any other. NaN or an infinity
    // is a QIRNO_Exception naming it, with nothing changed.
    QIRNO_ParticleEmitter& update(double deltaTime);
    // The single cycle of a system that does not loop is over and, with
    // `particlesDead`, no particle is left. Always false for a looping system.
    bool finished(bool particlesDead = false) const;

    // Packs the live particles (farthest from the camera first when the
    // system sorts) into arrays of the batch size x 16 reals each, zero
    // filled: position x, y, z, 0; rotation x, y, z, w; scale x, y, z, 0;
    // red / 255, green / 255, blue / 255, alpha. Calls `drawMethod` once with
    // all of them (and the system's material when none is given); nothing
    // when no particle is alive.
    void _draw(const DrawMethod& drawMethod, std::shared_ptr<QIRNO_Material> material = nullptr) const;
    // Draws the particles now through the system's dynamic batch.
    QIRNO_ParticleEmitter& submit(std::shared_ptr<QIRNO_Material> material = nullptr);
    // Records the particles into the material's render queue, as they are now.
    QIRNO_ParticleEmitter& render(std::shared_ptr<QIRNO_Material> material = nullptr);

    // Runs the base clean-up, then releases both grids. A second call does
    // nothing more; any other use afterwards is a QIRNO_Exception.
    void destroy() override;

    // Seconds since the emitter, or its current cycle, started.
    double time() const { return time_; }
    // The row the next spawn overwrites when every row is live.
    std::int64_t particle_spawn_next() const { return particleSpawnNext_; }
    // The number of rows of both grids.
    std::int64_t row_count() const { return rowCount_; }
    // A module's timer for this emitter, in seconds, 0 until the module first
    // sets it: each emitter keeps its own, so that emitters sharing a module
    // do not share its timing. A cycle's restart leaves it running. The timer
    // belongs to the module object itself: a module made later, wherever it
    // lives, starts from 0.
    double& module_timer(const QIRNO_ParticleModule& module);

private:
    void check_alive_(const char* function) const;
    void remove_dead_();
    void integrate_positions_(double deltaSeconds);
    void integrate_velocities_(double deltaSeconds);

    std::int64_t rowCount_ = 0;
    std::int64_t particleSpawnNext_ = 0;
    double time_ = 0.0;
    bool destroyed_ = false;
    // by the modules' identities, which outlive them here, so never reused
    std::map<std::weak_ptr<const void>, double, std::owner_less<>> moduleTimers_;
};
