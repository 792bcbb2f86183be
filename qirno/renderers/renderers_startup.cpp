#include "qirno/renderers/renderers_startup.hpp"

#include "qirno/core/state_slot.hpp"
#include "qirno/renderers/renderers_assets.hpp"
#include "qirno/renderers/renderers_state.hpp"
#include "qirno/renderers/ssao.hpp"

namespace qirno::detail {

RenderersState& renderers_state() {
    auto& slot = renderers_state_slot();
    if (!slot)
        renderers_startup();
    return *slot;
}

void renderers_startup() {
    auto& slot = renderers_state_slot();
    if (slot)
        return;
    RenderersState& state = slot.emplace();
    renderers_register_assets();
    state.ssaoNoise = qirno_ssao_make_noise(4);
    state.ssaoKernel = qirno_ssao_create_kernel(8);
}

void renderers_shutdown() {
    auto& slot = renderers_state_slot();
    if (slot)
        gm::sprite_delete(slot->ssaoNoise);
    state_slot_reset(slot);
}

bool renderers_started() { return renderers_state_slot().has_value(); }

} // namespace qirno::detail
