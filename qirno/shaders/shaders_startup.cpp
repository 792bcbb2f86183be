#include "qirno/shaders/shaders_startup.hpp"

#include "qirno/core/state_slot.hpp"
#include "qirno/shaders/shaders_assets.hpp"
#include "qirno/shaders/shaders_state.hpp"
#include "qirno/shaders/vtf_probe.hpp"

#include "engine/gpu/context.hpp"

namespace qirno::detail {

ShadersState& shaders_state() {
    // the state alone: the probe belongs to the start-up, not to whichever
    // call happens to come first
    auto& slot = shaders_state_slot();
    if (!slot)
        slot.emplace();
    return *slot;
}

ShadersState* shaders_state_if_started() {
    auto& slot = shaders_state_slot();
    return slot ? &*slot : nullptr;
}

void shaders_startup() {
    const auto& slot = shaders_state_slot();
    if (slot && slot->qirnoVtfSupported)
        return;
    shaders_state();
    shaders_register_assets();
    // the probe draws, so it waits for a graphics layer; without one (tools,
    // tests of plain data) there is nothing to report
    if (gm::gpu_is_started())
        qirno_vtf_report();
}

void shaders_shutdown() {
    auto& slot = shaders_state_slot();
    if (!slot)
        return;
    for (const auto& [index, sprite] : slot->qirnoSpriteAssets) gm::sprite_delete(sprite);
    state_slot_reset(slot);
}

} // namespace qirno::detail
