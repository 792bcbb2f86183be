/*
 * Spawns bursts of Count particles, at the start of a cycle or when a timer kept per emitter fills
 * up.
 */
#include "qirno/particles/emission_modules.hpp"

#include "engine/core/math.hpp"
#include "qirno/particles/particle_burst.hpp"
#include "qirno/particles/particle_emitter.hpp"

using qirno::detail::spawn_burst;

void QIRNO_EmissionModule::on_start(QIRNO_ParticleEmitter& emitter) { spawn_burst(emitter, Count); }

void QIRNO_EmissionOverTimeModule::on_update(QIRNO_ParticleEmitter& emitter, double deltaTime) {
    double& timer = emitter.module_timer(*this);
    timer += deltaTime * 0.000001;
    if (gm::real_ge(timer, Interval)) {
        spawn_burst(emitter, Count);
        // With Interval 0.1, an update of 0.25 s makes one burst, not two.
        timer = 0.0;
    }
}
