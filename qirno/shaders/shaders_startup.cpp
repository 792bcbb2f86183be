#include "qirno/shaders/shaders_startup.hpp"

#include "qirno/shaders/shaders_assets.hpp"
#include "qirno/shaders/shaders_state.hpp"
#include "qirno/shaders/vtf_probe.hpp"

#include "engine/gpu/context.hpp"

namespace qirno::detail {

namespace {

// None before start-up and after shutdown; see core_startup.cpp.
std::unique_ptr<ShadersState> shadersState;

// The state while it is alive, for shaders that go after it: a plain pointer
// stays readable while the program's other statics are destroyed at exit,
// in whatever order, and the owner below empties it first.
ShadersState* liveState = nullptr;

struct LiveStateGuard {
    ~LiveStateGuard() { liveState = nullptr; }
};
// made after shadersState, so gone before it
LiveStateGuard liveStateGuard;

void drop_state() {
    liveState = nullptr;
    shadersState.reset();
}

} // namespace

ShadersState& shaders_state() {
    // the state alone: the probe belongs to the start-up, not to whichever
    // call happens to come first
    if (shadersState == nullptr) {
        shadersState = std::make_unique<ShadersState>();
        liveState = shadersState.get();
    }
    return *shadersState;
}

ShadersState* shaders_state_if_started() { return liveState; }

void shaders_startup() {
    if (shadersState != nullptr && shadersState->qirnoVtfSupported)
        return;
    shaders_state();
    shaders_register_assets();
    // the probe draws, so it waits for a graphics layer; without one (tools,
    // tests of plain data) there is nothing to report
    if (gm::gpu_is_started())
        qirno_vtf_report();
}

void shaders_shutdown() {
    if (shadersState == nullptr)
        return;
    for (const auto& [index, sprite] : shadersState->qirnoSpriteAssets) gm::sprite_delete(sprite);
    drop_state();
}

} // namespace qirno::detail
