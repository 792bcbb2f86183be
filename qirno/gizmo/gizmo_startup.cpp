#include "qirno/gizmo/gizmo_startup.hpp"

#include "qirno/core/state_slot.hpp"
#include "qirno/gizmo/gizmo_assets.hpp"
#include "qirno/gizmo/gizmo_state.hpp"
#include "qirno/model/model.hpp"

namespace qirno::detail {

GizmoState& gizmo_state() {
    // the state alone: registrations belong to qirno_startup()
    auto& slot = gizmo_state_slot();
    if (!slot)
        slot.emplace();
    return *slot;
}

void gizmo_startup() {
    gizmo_state();
    gizmo_register_assets();
}

void gizmo_shutdown() {
    auto& slot = gizmo_state_slot();
    // the models' vertex buffers are the engine's; the materials hold none
    if (slot)
        for (const auto& model : slot->models)
            if (model != nullptr)
                model->destroy();
    state_slot_reset(slot);
}

} // namespace qirno::detail
