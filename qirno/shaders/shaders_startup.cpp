#include "qirno/shaders/shaders_startup.hpp"

#include "qirno/shaders/shaders_state.hpp"
#include "qirno/shaders/vtf_probe.hpp"

#include "engine/gpu/context.hpp"

namespace qirno::detail {

namespace {

// None before start-up and after shutdown; see core_startup.cpp.
std::unique_ptr<ShadersState> shadersState;

} // namespace

ShadersState& shaders_state() {
    // the state alone: the probe belongs to the start-up, not to whichever
    // call happens to come first
    if (shadersState == nullptr)
        shadersState = std::make_unique<ShadersState>();
    return *shadersState;
}

ShadersState* shaders_state_if_started() { return shadersState.get(); }

void shaders_startup() {
    if (shadersState != nullptr && shadersState->qirnoVtfSupported)
        return;
    shaders_state();
    // the probe draws, so it waits for a graphics layer; without one (tools,
    // tests of plain data) there is nothing to report
    if (gm::gpu_is_started())
        qirno_vtf_report();
}

void shaders_shutdown() {
    if (shadersState == nullptr)
        return;
    for (const auto& [index, sprite] : shadersState->qirnoSpriteAssets) gm::sprite_delete(sprite);
    shadersState.reset();
}

} // namespace qirno::detail
