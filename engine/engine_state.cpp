#include "engine/engine_state.hpp"

#include "engine/engine_shutdown.hpp"
#include "engine/core/async.hpp"
#include "engine/core/ds_grid_span.hpp"
#include "engine/core/matrix.hpp"
#include "engine/gpu/context.hpp"

#include <memory>
#include <utility>

namespace gm {

namespace {

// A plain pointer rather than an owning object with static storage: it is
// constant-initialised and never destroyed, so it can be read at any point
// of static initialisation or teardown. The state is freed by
// engine_shutdown(), from the game or from ExitTeardown.
detail::EngineState* current = nullptr;

// Frees the state at process exit when the game did not shut down.
struct ExitTeardown {
    ~ExitTeardown() { engine_shutdown(); }
};

} // namespace

namespace detail {

EngineState& engine_state() {
    if (current == nullptr) {
        // Made with the first state: statics made after it are destroyed
        // while the state still exists; those made before it (a handle owner
        // at namespace scope, say) find no state, which every freeing call
        // accepts. A state that a later destructor makes again after it ran
        // is not freed, but stays reachable through current until exit.
        static ExitTeardown teardown;
        current = new EngineState();
    }
    return *current;
}

EngineState* existing_engine_state() { return current; }

CoreState& core_state() { return engine_state().core; }

CoreState* existing_core_state() {
    EngineState* state = existing_engine_state();
    return state ? &state->core : nullptr;
}

PlatformState& platform_state() { return engine_state().platform; }

GraphicsState& make_graphics_state() { return engine_state().graphics; }

GameState& game_state() { return engine_state().game; }

AudioState& audio_state() { return engine_state().audio; }

} // namespace detail

void engine_shutdown() {
    // instances first, as they may hold anything of the layers below; then
    // the GPU, while every part still exists; what is left is memory and the
    // platform's window
    if (current != nullptr) {
        detail::game_release(current->game);
        gpu_shutdown();
        // a save asked for is written before the state goes, and a failed
        // one said while the debug output is still the game's
        detail::async_shutdown();
    }
    // unhooked before it is destroyed, so nothing reached from a destructor
    // inside the teardown sees it
    delete std::exchange(current, nullptr);
    detail::grid_storage_changed();
    // the current matrices live beside the state, as the graphics layer
    // reads them on every draw
    detail::reset_current_matrices();
}

} // namespace gm
