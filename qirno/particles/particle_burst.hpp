#pragma once

class QIRNO_ParticleEmitter;

namespace qirno::detail {

// Spawns the whole part of `count` particles into `emitter`, each at its
// Position; a refused spawn does not end the burst. A count of 0 or less, or
// NaN, spawns nothing.
//
// Past twice the emitter's capacity a spawn only overwrites a row that a
// later spawn of the same burst overwrites again, so a larger burst makes
// 2 x capacity + (count mod capacity) spawns: the same rows, ring position
// and particle count as every one of them would leave. An infinite count
// makes 2 x capacity. So a burst ends, whatever its count.
void spawn_burst(QIRNO_ParticleEmitter& emitter, double count);

} // namespace qirno::detail
