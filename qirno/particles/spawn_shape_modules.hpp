#pragma once

#include "qirno/math/vec3.hpp"
#include "qirno/particles/particle_module.hpp"

#include <memory>
#include <optional>

// Moves a new particle from its spawn position to a random point at
// distance Radius (on the surface) or below it (Inside), in a direction
// taken evenly from the cube -1 to 1: three draws, four when Inside.
class QIRNO_SphereEmissionModule : public QIRNO_ParticleModule {
public:
    static constexpr const char* ClassName_ = "QIRNO_SphereEmissionModule";
    static constexpr QIRNO_ClassRecord ClassRecord_{ClassName_, &QIRNO_ParticleModule::ClassRecord_};

    explicit QIRNO_SphereEmissionModule(double radius = 0.5, bool inside = true) : Radius(radius), Inside(inside) {
        inherit_(ClassRecord_);
    }

    double Radius = 0.5;
    bool Inside = true;

    void on_particle_start(QIRNO_ParticleEmitter& emitter, std::int64_t row) override;
};

// Moves a new particle by a random offset from the box Min to Max (relative
// to the spawn position, corners in any order): inside it, or on one of its
// faces, each pair of opposite faces with chance one third. Always four
// draws: the face axis, then X, Y, Z.
class QIRNO_AABBEmissionModule : public QIRNO_ParticleModule {
public:
    static constexpr const char* ClassName_ = "QIRNO_AABBEmissionModule";
    static constexpr QIRNO_ClassRecord ClassRecord_{ClassName_, &QIRNO_ParticleModule::ClassRecord_};

    // Keeps the vectors given, shared with the caller; null ones take new
    // (-0.5, -0.5, -0.5) and (0.5, 0.5, 0.5).
    explicit QIRNO_AABBEmissionModule(std::shared_ptr<QIRNO_Vec3> min = nullptr,
                                      std::shared_ptr<QIRNO_Vec3> max = nullptr, bool inside = true);

    std::shared_ptr<QIRNO_Vec3> Min;
    std::shared_ptr<QIRNO_Vec3> Max;
    bool Inside = true;

    void on_particle_start(QIRNO_ParticleEmitter& emitter, std::int64_t row) override;
};

// Gives a new particle a random speed lerp(From, To, u), one draw, along
// the direction it already moves in; one slower than 0.001 units per second
// gets that speed scaled by its own speed / 0.001, one at rest stays so.
class QIRNO_MixSpeedModule : public QIRNO_ParticleModule {
public:
    static constexpr const char* ClassName_ = "QIRNO_MixSpeedModule";
    static constexpr QIRNO_ClassRecord ClassRecord_{ClassName_, &QIRNO_ParticleModule::ClassRecord_};

    // To defaults to From.
    explicit QIRNO_MixSpeedModule(double from = 1, std::optional<double> to = std::nullopt)
        : From(from), To(to.value_or(from)) {
        inherit_(ClassRecord_);
    }

    double From = 1;
    double To = 1;

    void on_particle_start(QIRNO_ParticleEmitter& emitter, std::int64_t row) override;
};
