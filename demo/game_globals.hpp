#pragma once

// The game's globals: what the start-up object makes once per run and what
// the controller resets at the start of every game. The kills of a game are
// the engine's own global score (gm::score()).

#include <memory>

#include "qirno.hpp"

namespace demo {

struct GameGlobals {
    // True by day. OInit picks it at random; every OSky Create inverts it.
    bool day = false;
    // The one resource manager of the run, made by OInit.
    std::shared_ptr<QIRNO_ResourceManager> resourceManager;
    // The level's terrain, made by OInit.
    std::shared_ptr<QIRNO_Terrain> terrain;
    // 1 while the game runs, 0 while it is paused.
    double gameSpeed = 1.0;
    // The time bonus of the current game, in whole seconds.
    double scoreBonus = 0.0;
};

// The globals of the running demo (demo/demo_state.hpp).
GameGlobals& global();

} // namespace demo
