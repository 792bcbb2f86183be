#include "qirno/particles/emission_modules.hpp"

#include "engine/core/math.hpp"
#include "qirno/particles/particle_emitter.hpp"

#include <cmath>

namespace {

void burst(QIRNO_ParticleEmitter& emitter, double count) {
    const double n = std::trunc(count);
    // a refused spawn does not end the burst
    for (double i = 0; i < n; ++i) emitter.spawn_particle();
}

} // namespace

void QIRNO_EmissionModule::on_start(QIRNO_ParticleEmitter& emitter) { burst(emitter, Count); }

void QIRNO_EmissionOverTimeModule::on_update(QIRNO_ParticleEmitter& emitter, double deltaTime) {
    double& timer = emitter.module_timer(*this);
    timer += deltaTime * 0.000001;
    if (gm::real_ge(timer, Interval)) {
        burst(emitter, Count);
        timer = 0.0;
    }
}
