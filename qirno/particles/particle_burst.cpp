/*
 * Turns a count into a bounded run of spawn_particle calls.
 */
#include "qirno/particles/particle_burst.hpp"

#include "qirno/particles/particle_emitter.hpp"

#include <algorithm>
#include <cmath>

namespace qirno::detail {

void spawn_burst(QIRNO_ParticleEmitter& emitter, double count) {
    const double n = std::trunc(count);
    const auto capacity = static_cast<double>(emitter.particle_capacity());
    if (!(n > 0.0) || capacity < 1.0)
        return;
    double spawns = n;
    if (n > static_cast<double>(burst_calls_max)) {
        // With capacity 1000, a count of 20000300 makes 2000 + 300 = 2300 spawns. An infinity is
        // kept out of fmod, which would return NaN.
        const double laps = 2.0 * capacity + (std::isinf(n) ? 0.0 : std::fmod(n, capacity));
        spawns = std::min(n, laps);
    }
    const auto total = static_cast<std::int64_t>(spawns);
    for (std::int64_t i = 0; i < total; ++i) emitter.spawn_particle();
}

} // namespace qirno::detail
