#pragma once

// Everything the engine core keeps between calls, in one place: the stores
// behind its handles, the async worker, and the settings a game or a test
// may change. It lives inside the engine state (engine/engine_state.hpp),
// so engine_shutdown() puts all of it back to how a fresh process starts.
// Main thread only, except for the worker's own members.

#include "engine/core/asset_manifest_state.hpp"
#include "engine/core/async_worker.hpp"

#include <utility>
#include <vector>
#include "engine/core/buffer_data.hpp"
#include "engine/core/debug.hpp"
#include "engine/core/ds_data.hpp"
#include "engine/core/pool.hpp"
#include "engine/core/sprite.hpp"
#include "engine/core/strings.hpp"
#include "engine/core/text_file_data.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>

namespace gm::detail {

// Members are destroyed from the last up, so the order below is the
// teardown order read backwards: the async worker goes first (its queued
// saves written, its thread joined, undelivered requests dropped) while the
// buffers its loads were meant for still exist; then the resources; the
// settings last.
struct CoreState {
    // ---- settings ---------------------------------------------------------
    // Receives debug lines instead of stderr when set.
    DebugOutputHook debug_output_hook;
    // The game folder ending in "/"; empty until first asked for or set.
    std::optional<std::string> working_directory;
    int os_type = os_linux;
    // Frames per second.
    double game_speed_fps = 60.0;
    // The asset registry: the manifests named and the assets registered in
    // code, ended with the rest so that a restart names its own again.
    ManifestState manifests;

    // ---- resources --------------------------------------------------------
    Pool<BufferData> buffers{"buffer"};
    Pool<MapData> maps{"ds_map"};
    Pool<ListData> lists{"ds_list"};
    Pool<StackData> stacks{"ds_stack"};
    Pool<GridData> grids{"ds_grid"};
    // Frames may hold the graphics layer's textures, freed with them.
    Pool<SpriteImage> sprites{"sprite"};
    Pool<TextFileData> text_files{"text file"};
    // the sprites of the game data's sprite assets, by asset index, each made
    // on first use (sprite_asset)
    std::unordered_map<std::int64_t, std::int64_t> sprite_assets;

    // ---- async loads and saves --------------------------------------------
    std::int64_t next_async_request = 1;
    // finished background image loads, as (sprite, status), in posting order
    std::vector<std::pair<std::int64_t, bool>> images_loaded;
    AsyncWorker async; // last, so it is destroyed first
};

// The core state, made on first use (with the engine state around it).
CoreState& core_state();
// The core state if one exists now, else null: for the calls that only free
// or ask, so that a handle owner destroyed after engine_shutdown() or late in
// process exit neither touches a gone state nor makes a new one.
CoreState* existing_core_state();

// Finds or frees one item of a core pool (`&CoreState::buffers`, ...), and
// tells whether one exists, in that spirit: with no core state there is nothing to free
// and nothing exists, and neither call makes one.
template <class T>
T* find_if_alive(Pool<T> CoreState::*pool, std::int64_t id) {
    CoreState* state = existing_core_state();
    return state ? (state->*pool).find(id) : nullptr;
}
template <class T>
void erase_if_alive(Pool<T> CoreState::*pool, std::int64_t id) {
    if (CoreState* state = existing_core_state())
        (state->*pool).erase(id);
}
template <class T>
bool exists_if_alive(Pool<T> CoreState::*pool, std::int64_t id) {
    return find_if_alive(pool, id) != nullptr;
}

} // namespace gm::detail
