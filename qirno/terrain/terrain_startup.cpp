#include "qirno/terrain/terrain_startup.hpp"

#include "qirno/core/state_slot.hpp"
#include "qirno/terrain/terrain_assets.hpp"
#include "qirno/terrain/terrain_materials.hpp"
#include "qirno/terrain/terrain_state.hpp"

namespace qirno::detail {

TerrainState& terrain_state() {
    // the state alone: registrations belong to qirno_startup()
    auto& slot = terrain_state_slot();
    if (!slot)
        slot.emplace();
    return *slot;
}

void terrain_startup() {
    terrain_state();
    terrain_register_assets();
    qirno_register_terrain_materials();
}

// The queue goes with the render folder's queue list, which shuts down next.
void terrain_shutdown() { state_slot_reset(terrain_state_slot()); }

} // namespace qirno::detail
