#pragma once

// The demo game as the engine's runtime sees it: its objects, rooms and
// assets, and its run state (demo/shared/demo_state.hpp). It starts after the
// library and shuts down before it:
//
//   qirno_startup();  demo::demo_startup();  ...play...
//   demo::demo_shutdown();  qirno_shutdown();  gm::engine_shutdown();

namespace demo {

// Makes the demo's state afresh, registers the game's objects (parents
// before children) and its rooms, and adds its asset manifests. Every file
// of the game comes from the one data folder (gm::data_directory()),
// whatever it is named. Once per engine start, after qirno_startup().
void demo_startup();

// Ends the demo's state: the particle effects and the zombies' materials it
// built go, and the resource manager and the terrain are let go (not
// destroyed). Harmless when the demo has not started.
void demo_shutdown();

} // namespace demo
