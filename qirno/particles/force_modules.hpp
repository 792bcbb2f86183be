#pragma once

#include "qirno/math/vec3.hpp"
#include "qirno/particles/particle_module.hpp"

#include <memory>

// Adds Gravity to the acceleration of every live particle, whatever its
// mass. The vector is the caller's, read afresh at every update.
class QIRNO_GravityModule : public QIRNO_ParticleModule {
public:
    static constexpr const char* ClassName_ = "QIRNO_GravityModule";
    static constexpr QIRNO_ClassRecord ClassRecord_{ClassName_, &QIRNO_ParticleModule::ClassRecord_};

    // A null vector takes a new (0, 0, -9.8).
    explicit QIRNO_GravityModule(std::shared_ptr<QIRNO_Vec3> gravity = nullptr);

    // Units per second squared.
    std::shared_ptr<QIRNO_Vec3> Gravity;

    void on_update(QIRNO_ParticleEmitter& emitter, double deltaTime) override;
};

// Quadratic drag per axis from each particle's own Drag and Mass: subtracts
// Drag x 0.5 x v x |v| / Mass from each acceleration component, v that
// axis's velocity. Particles whose Mass is 0 (tolerant) are left alone.
class QIRNO_DragModule : public QIRNO_ParticleModule {
public:
    static constexpr const char* ClassName_ = "QIRNO_DragModule";
    static constexpr QIRNO_ClassRecord ClassRecord_{ClassName_, &QIRNO_ParticleModule::ClassRecord_};

    QIRNO_DragModule() { inherit_(ClassRecord_); }

    void on_update(QIRNO_ParticleEmitter& emitter, double deltaTime) override;
};

// Pulls the particles within Radius of a point towards it with
// Force x (1 - d / Radius) / Mass, falling linearly from the point to the
// radius; a negative Force pushes. The point is Position, or the emitter's
// position plus Position when Relative, resolved once per update.
//
// A particle at the point itself (within the epsilon) has no direction and
// is left alone, as is every particle when Radius is about 0, and every
// particle whose Mass is about 0.
class QIRNO_AttractorModule : public QIRNO_ParticleModule {
public:
    static constexpr const char* ClassName_ = "QIRNO_AttractorModule";
    static constexpr QIRNO_ClassRecord ClassRecord_{ClassName_, &QIRNO_ParticleModule::ClassRecord_};

    // A null position takes a new (0, 0, 0); the vector given is kept.
    explicit QIRNO_AttractorModule(std::shared_ptr<QIRNO_Vec3> position = nullptr, bool relative = true,
                                   double radius = 1, double force = 1);

    std::shared_ptr<QIRNO_Vec3> Position;
    bool Relative = true;
    double Radius = 1;
    double Force = 1;

    void on_update(QIRNO_ParticleEmitter& emitter, double deltaTime) override;

    // The point as resolved by the latest update: Position itself when not
    // relative, else a new vector.
    const std::shared_ptr<QIRNO_Vec3>& position_real() const { return positionReal_; }

private:
    std::shared_ptr<QIRNO_Vec3> positionReal_;
};
