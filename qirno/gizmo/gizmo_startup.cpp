#include "qirno/gizmo/gizmo_startup.hpp"

#include "qirno/core/state_slot.hpp"
#include "qirno/gizmo/gizmo_assets.hpp"
#include "qirno/gizmo/gizmo_state.hpp"

namespace qirno::detail {

GizmoState& gizmo_state() {
    auto& slot = gizmo_state_slot();
    if (!slot)
        gizmo_startup();
    return *slot;
}

void gizmo_startup() {
    auto& slot = gizmo_state_slot();
    if (slot)
        return;
    slot.emplace();
    gizmo_register_assets();
}

void gizmo_shutdown() { state_slot_reset(gizmo_state_slot()); }

} // namespace qirno::detail
