#pragma once

#include "qirno/particles/particle_module.hpp"
#include "qirno/particles/particle_terrain.hpp"

#include <cstdint>
#include <functional>
#include <memory>

// Puts the live particles that have sunk below the terrain (by more than the
// epsilon) back onto its surface, straight up, and marks them HasCollided.
// One moving into the surface has its velocity mirrored about the surface
// and scaled by its Bounce; one already moving away keeps its velocity, so
// that it is not sent back into the ground. Particles outside the terrain
// are left alone; without a terrain nothing happens.
class QIRNO_TerrainCollisionModule : public QIRNO_ParticleModule {
public:
    static constexpr const char* ClassName_ = "QIRNO_TerrainCollisionModule";
    static constexpr QIRNO_ClassRecord ClassRecord_{ClassName_, &QIRNO_ParticleModule::ClassRecord_};

    explicit QIRNO_TerrainCollisionModule(std::shared_ptr<QIRNO_ParticleTerrain> terrain = nullptr)
        : Terrain(std::move(terrain)) {
        inherit_(ClassRecord_);
    }

    std::shared_ptr<QIRNO_ParticleTerrain> Terrain;

    void on_update(QIRNO_ParticleEmitter& emitter, double deltaTime) override;
};

// Sets HealthLeft to exactly 0 on every live particle marked HasCollided in
// this update; the emitter removes them at its next update. It sees only the
// marks of the modules before it.
class QIRNO_CollisionKillModule : public QIRNO_ParticleModule {
public:
    static constexpr const char* ClassName_ = "QIRNO_CollisionKillModule";
    static constexpr QIRNO_ClassRecord ClassRecord_{ClassName_, &QIRNO_ParticleModule::ClassRecord_};

    QIRNO_CollisionKillModule() { inherit_(ClassRecord_); }

    void on_update(QIRNO_ParticleEmitter& emitter, double deltaTime) override;
};

// Calls Callback(emitter, row) for every live particle marked HasCollided,
// in increasing row order; a row is no lasting identity of a particle.
class QIRNO_CollisionEventModule : public QIRNO_ParticleModule {
public:
    static constexpr const char* ClassName_ = "QIRNO_CollisionEventModule";
    static constexpr QIRNO_ClassRecord ClassRecord_{ClassName_, &QIRNO_ParticleModule::ClassRecord_};

    using CallbackFn = std::function<void(QIRNO_ParticleEmitter& emitter, std::int64_t particleIndex)>;

    explicit QIRNO_CollisionEventModule(CallbackFn callback = {}) : Callback(std::move(callback)) {
        inherit_(ClassRecord_);
    }

    // Empty: the module does nothing.
    CallbackFn Callback;

    void on_update(QIRNO_ParticleEmitter& emitter, double deltaTime) override;
};
