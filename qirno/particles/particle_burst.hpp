#pragma once

#include <cstdint>

class QIRNO_ParticleEmitter;

namespace qirno::detail {

// The most spawns a burst makes one by one: far past any real burst, and
// past three times the largest emitter.
inline constexpr std::int64_t burst_calls_max = std::int64_t{1} << 24;

// Spawns the whole part of `count` particles into `emitter`, each at its
// Position and each with its on_particle_start hooks (and their random
// draws); a refused spawn does not end the burst. A count of 0 or less, or
// NaN, spawns nothing.
//
// A count past burst_calls_max, or an infinite one, would not end in any
// useful time. Past twice the emitter's capacity a spawn only overwrites a
// row that a later spawn of the same burst overwrites again, so such a burst
// makes 2 x capacity + (count mod capacity) spawns, 2 x capacity for an
// infinite count: the same rows, ring position and particle count as every
// one of them would leave.
void spawn_burst(QIRNO_ParticleEmitter& emitter, double count);

} // namespace qirno::detail
