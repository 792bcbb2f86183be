#pragma once

// The gizmo folder's global state: what every gizmo shares for the whole
// run, built by the first gizmo's construction.

#include <array>
#include <memory>
#include <optional>
#include <vector>

class QIRNO_BaseMaterial;
class QIRNO_Material;
class QIRNO_Model;

namespace qirno::detail {

struct GizmoState {
    // The move, rotate and scale models, by edit type; empty until the first
    // gizmo is made (and again when its construction failed).
    std::array<std::shared_ptr<QIRNO_Model>, 3> models;
    // The selection material, alone in the array that submit takes.
    std::vector<std::shared_ptr<QIRNO_Material>> materialsSelect;
    // The visible material, material 0 of all three models.
    std::shared_ptr<QIRNO_BaseMaterial> modelMaterial;
};

// The gizmo folder's state, the folder's member of the one library state;
// its first use makes it, registering nothing (see qirno/startup.hpp).
GizmoState& gizmo_state();
// The folder's member of the one library state (qirno/library_state.hpp),
// empty until the folder starts; for its start-up and shutdown only.
std::optional<GizmoState>& gizmo_state_slot();

} // namespace qirno::detail
