#pragma once

// What the whole run shares and more than one room reads: the resource
// manager, the level's terrain and the depth-only pass of the library's
// shared materials. The start room's OInit makes them first in a run that
// begins there; a run begun in any other room gets each from whichever
// object asks for it first, so every room can be the first. Each is made
// once per run (demo/demo_state.hpp) and kept to its end.

#include <memory>

#include "qirno.hpp"

namespace demo {

// The one resource manager of the run.
QIRNO_ResourceManager& run_resource_manager();

// The level's terrain, built from its heightmap, splatmap and the two
// layers, after the depth-only pass below.
const std::shared_ptr<QIRNO_Terrain>& run_terrain();

// Gives the library's default and terrain materials the depth-only shader,
// before anything of the game clones them, so that the clones inherit it.
void run_depth_pass_prepare();

// The library's default material, its depth-only pass prepared: the one to
// clone the game's materials from.
const QIRNO_DefaultMaterial& run_default_material();

} // namespace demo
