#pragma once

// The game's three particle effects, each built on its first call and the
// same system on every later one, for the rest of the demo's run (they live
// in its run objects, demo/shared/run_objects.hpp).

#include <memory>

#include "qirno.hpp"

namespace demo {

// A dying zombie: green sparks rising from its body for half a second.
std::shared_ptr<QIRNO_ParticleSystem> DissolveParticleSystem();
// Footstep dirt: loops, no emission of its own (spawn_particle only).
std::shared_ptr<QIRNO_ParticleSystem> DirtParticleSystem();
// A muzzle flash: ten additive particles for a tenth of a second.
std::shared_ptr<QIRNO_ParticleSystem> GunfireParticleSystem();

} // namespace demo
