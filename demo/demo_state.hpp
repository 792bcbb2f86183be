#pragma once

// The demo's whole run state in one object, made by demo_startup() and
// ended by demo_shutdown() (demo/demo_game.hpp), beside the library's own:
// the globals of the game, the particle effects and the zombies' materials.
// Nothing of it outlives the library run it was built in.

#include "demo/actors/zombie_material.hpp"
#include "demo/effects/particle_presets.hpp"
#include "demo/game_globals.hpp"

namespace demo {

struct DemoState {
    GameGlobals globals;
    ParticlePresets particles;
    ZombieMaterials zombies;
};

// The state of the running demo; a gm::Error before demo_startup() or after
// demo_shutdown(), since what it would hand out belongs to no run.
DemoState& demo_state();

// Makes a fresh state in place of any before it, and ends it.
void demo_state_make();
void demo_state_end();

} // namespace demo
