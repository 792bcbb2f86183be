#include "qirno/scene/scene_startup.hpp"

#include "qirno/core/state_slot.hpp"
#include "qirno/scene/directional_light.hpp"
#include "qirno/scene/image_based_light.hpp"
#include "qirno/scene/scene_state.hpp"

namespace qirno::detail {

SceneState& scene_state() {
    auto& slot = scene_state_slot();
    if (!slot)
        scene_startup();
    return *slot;
}

void scene_startup() {
    auto& slot = scene_state_slot();
    if (!slot)
        slot.emplace();
}

void scene_shutdown() { state_slot_reset(scene_state_slot()); }

} // namespace qirno::detail
