#pragma once

// The demo's whole run state in one object, made by demo_startup() and
// ended by demo_shutdown() (demo/demo_game.hpp), beside the library's own:
// the globals of the game and the objects the run shares. Nothing of it
// outlives the library run it was built in.

#include "demo/shared/game_globals.hpp"
#include "demo/shared/run_objects.hpp"

namespace demo {

struct DemoState {
    GameGlobals globals;
    RunObjects objects;
};

// The state of the running demo; a gm::Error before demo_startup() or after
// demo_shutdown(), since what it would hand out belongs to no run.
DemoState& demo_state();

// Makes a fresh state in place of any before it, and ends it.
void demo_state_make();
void demo_state_end();

} // namespace demo
