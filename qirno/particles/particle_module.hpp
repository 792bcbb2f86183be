#pragma once

#include "qirno/core/class.hpp"

#include <cstdint>
#include <memory>

class QIRNO_ParticleEmitter;

// The base of every particle behaviour module. A particle system lists its
// modules in order; every emitter running the system calls the hooks of the
// modules whose Enabled is true, in that order, passing itself, so one module
// object serves all the emitters of its system. Whatever a module must keep
// per emitter lives in that emitter (QIRNO_ParticleEmitter::module_timer),
// never in the module.
//
// The hooks do nothing here; a module class overrides the ones it needs.
// Their results are ignored, and Enabled is read before every call.
class QIRNO_ParticleModule : public QIRNO_Class {
public:
    static constexpr const char* ClassName_ = "QIRNO_ParticleModule";
    static constexpr QIRNO_ClassRecord ClassRecord_{ClassName_, &QIRNO_Class::ClassRecord_};

    QIRNO_ParticleModule() { inherit_(ClassRecord_); }

    // While false the emitter calls none of the hooks.
    bool Enabled = true;

    // In the update whose emitter time was 0 before it and whose delta is
    // not 0: the first of every cycle.
    virtual void on_start(QIRNO_ParticleEmitter& emitter) { (void)emitter; }
    // In every update that runs, with its delta time in microseconds, exactly
    // as the update received it.
    virtual void on_update(QIRNO_ParticleEmitter& emitter, double deltaTime) {
        (void)emitter;
        (void)deltaTime;
    }
    // In every update whose emitter time reached the system's Duration.
    virtual void on_finish(QIRNO_ParticleEmitter& emitter) { (void)emitter; }
    // After a spawn has written the defaults and the position into `row`.
    virtual void on_particle_start(QIRNO_ParticleEmitter& emitter, std::int64_t row) {
        (void)emitter;
        (void)row;
    }
    // For a dying particle while its row still holds it.
    virtual void on_particle_finish(QIRNO_ParticleEmitter& emitter, std::int64_t row) {
        (void)emitter;
        (void)row;
    }

    // What an emitter keys this module's per-emitter state by: made with the
    // module, and alive while anything still refers to it, so a module made
    // later at the same address never inherits it.
    const std::shared_ptr<const void>& identity() const { return identity_; }

private:
    std::shared_ptr<const void> identity_ = std::make_shared<char>();
};
