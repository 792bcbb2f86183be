#pragma once

// The engine's whole mutable state, one object made on first use and
// destroyed by engine_shutdown() (or at process exit), so that a run after a
// shutdown starts exactly as a fresh process does. Engine code reaches its
// part through that part's accessor (detail::core_state(), ...), not
// through this header.

#include "engine/audio/audio_state.hpp"
#include "engine/core/core_state.hpp"
#include "engine/game/game_state.hpp"
#include "engine/gpu/graphics_state.hpp"
#include "engine/platform/platform_state.hpp"

namespace gm::detail {

// Members are destroyed in reverse order: the graphics layer (its device and
// GPU objects) while the platform's window and context still exist, then the
// platform, then the core, whose sprites and buffers the others refer to.
// The game's instances go first of all, as they may hold any of those.
struct EngineState {
    CoreState core;
    PlatformState platform;
    GraphicsState graphics;
    AudioState audio; // its device closes with it, after the instances
    GameState game;
};

// The engine state, made on first use, so that code and tests that never
// start anything work.
EngineState& engine_state();
// The engine state if one exists now, else null. Null while it is being
// destroyed, so that a destructor running inside the teardown finds no
// half-destroyed state.
EngineState* existing_engine_state();

} // namespace gm::detail
