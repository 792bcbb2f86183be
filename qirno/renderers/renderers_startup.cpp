/*
 * Creates the renderers' shared state on first use and releases it at shutdown.
 */
#include "qirno/renderers/renderers_startup.hpp"

#include "qirno/core/state_slot.hpp"
#include "qirno/renderers/renderers_assets.hpp"
#include "qirno/renderers/renderers_state.hpp"
#include "qirno/renderers/ssao.hpp"

namespace qirno::detail {

RenderersState& renderers_state() {
    // the state alone: registrations belong to qirno_startup()
    auto& slot = renderers_state_slot();
    // Later calls skip this block, so the noise sprite is made once for each life of the state.
    if (!slot) {
        RenderersState& state = slot.emplace();
        state.ssaoNoise = qirno_ssao_make_noise(4);
        state.ssaoKernel = qirno_ssao_create_kernel(8);
    }
    return *slot;
}

void renderers_startup() {
    renderers_state();
    renderers_register_assets();
}

void renderers_shutdown() {
    auto& slot = renderers_state_slot();
    // The sprite is deleted first, because its handle goes with the state.
    if (slot)
        gm::sprite_delete(slot->ssaoNoise);
    state_slot_reset(slot);
}

} // namespace qirno::detail
