/*
 * Creates the scene state lazily: whichever call comes first fills the slot, and later calls
 * return that same object until shutdown resets the slot.
 */
#include "qirno/scene/scene_startup.hpp"

#include "qirno/core/state_slot.hpp"
#include "qirno/scene/directional_light.hpp"
#include "qirno/scene/image_based_light.hpp"
#include "qirno/scene/scene_state.hpp"

namespace qirno::detail {

SceneState& scene_state() {
    // the state alone: registrations belong to qirno_startup()
    auto& slot = scene_state_slot();
    if (!slot)
        slot.emplace();
    return *slot;
}

void scene_startup() { scene_state(); }

void scene_shutdown() { state_slot_reset(scene_state_slot()); }

} // namespace qirno::detail
