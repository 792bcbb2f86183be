#pragma once

// The game's globals: what the run makes once (demo/run_objects.hpp, where
// it is first needed) and what the controller resets at the start of every
// game. The kills of a game are the engine's own global score (gm::score()).

#include <memory>

#include "qirno.hpp"

namespace demo {

struct GameGlobals {
    // True by day. OInit picks it at random; every OSky Create inverts it.
    bool day = false;
    // The one resource manager of the run; null until run_resource_manager()
    // first makes it.
    std::shared_ptr<QIRNO_ResourceManager> resourceManager;
    // The level's terrain; null until run_terrain() first builds it.
    std::shared_ptr<QIRNO_Terrain> terrain;
    // The shared materials have their depth-only shader (run_depth_pass_prepare()).
    bool depthPassPrepared = false;
    // 1 while the game runs, 0 while it is paused.
    double gameSpeed = 1.0;
    // The time bonus of the current game, in whole seconds.
    double scoreBonus = 0.0;
};

// The globals of the running demo (demo/demo_state.hpp).
GameGlobals& global();

} // namespace demo
