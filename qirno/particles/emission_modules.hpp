#pragma once

#include "qirno/particles/particle_module.hpp"

// Spawns Count particles (truncated toward zero; none for 0 or less) at the
// emitter's position every time the emitter starts a cycle. A Count past the
// emitter's capacity only overwrites, and ends however large it is
// (qirno::detail::spawn_burst).
class QIRNO_EmissionModule : public QIRNO_ParticleModule {
public:
    static constexpr const char* ClassName_ = "QIRNO_EmissionModule";
    static constexpr QIRNO_ClassRecord ClassRecord_{ClassName_, &QIRNO_ParticleModule::ClassRecord_};

    explicit QIRNO_EmissionModule(double count = 1) : Count(count) { inherit_(ClassRecord_); }

    double Count = 1;

    void on_start(QIRNO_ParticleEmitter& emitter) override;
};

// Spawns Count particles each time the update time an emitter has run since
// its last burst reaches Interval seconds (tolerant), at most once per update,
// bursting as QIRNO_EmissionModule does; the time beyond Interval is dropped. The time is counted per emitter, from
// its construction and across its cycles, so two emitters of one system
// each burst on their own clock.
class QIRNO_EmissionOverTimeModule : public QIRNO_ParticleModule {
public:
    static constexpr const char* ClassName_ = "QIRNO_EmissionOverTimeModule";
    static constexpr QIRNO_ClassRecord ClassRecord_{ClassName_, &QIRNO_ParticleModule::ClassRecord_};

    explicit QIRNO_EmissionOverTimeModule(double count = 1, double interval = 1) : Count(count), Interval(interval) {
        inherit_(ClassRecord_);
    }

    double Count = 1;
    // Seconds.
    double Interval = 1;

    void on_update(QIRNO_ParticleEmitter& emitter, double deltaTime) override;
};
