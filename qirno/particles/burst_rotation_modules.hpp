#pragma once

#include <memory>
#include <optional>

#include "qirno/math/vec3.hpp"
#include "qirno/particles/particle_module.hpp"

// Spawns a random whole number of particles, irandom_range(From, To), at the
// emitter's position every time the emitter starts a cycle; a count of 0 or
// less spawns nothing, one past the emitter's capacity only overwrites
// (qirno::detail::spawn_burst). To defaults to From, so one bound gives a
// fixed count.
class QIRNO_MixEmissionModule : public QIRNO_ParticleModule {
public:
    static constexpr const char* ClassName_ = "QIRNO_MixEmissionModule";
    static constexpr QIRNO_ClassRecord ClassRecord_{ClassName_, &QIRNO_ParticleModule::ClassRecord_};

    explicit QIRNO_MixEmissionModule(std::optional<double> from = std::nullopt, std::optional<double> to = std::nullopt)
        : From(from.value_or(1)), To(to.value_or(From)) {
        inherit_(ClassRecord_);
    }

    double From = 1;
    double To = 1;

    void on_start(QIRNO_ParticleEmitter& emitter) override;
};

// Turns every new particle about Axis (shared with the caller, not
// normalised) by random_range(From, To) degrees, in place of the identity
// rotation spawning writes.
class QIRNO_RandomRotationModule : public QIRNO_ParticleModule {
public:
    static constexpr const char* ClassName_ = "QIRNO_RandomRotationModule";
    static constexpr QIRNO_ClassRecord ClassRecord_{ClassName_, &QIRNO_ParticleModule::ClassRecord_};

    explicit QIRNO_RandomRotationModule(std::shared_ptr<QIRNO_Vec3> axis = nullptr, double from = 0, double to = 360)
        : Axis(axis != nullptr ? std::move(axis) : std::make_shared<QIRNO_Vec3>(0, 0, 1)), From(from), To(to) {
        inherit_(ClassRecord_);
    }

    std::shared_ptr<QIRNO_Vec3> Axis;
    // Degrees.
    double From = 0;
    double To = 360;

    void on_particle_start(QIRNO_ParticleEmitter& emitter, std::int64_t row) override;
};
