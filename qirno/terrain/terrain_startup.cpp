#include "qirno/terrain/terrain_startup.hpp"

#include "qirno/core/state_slot.hpp"
#include "qirno/terrain/terrain_assets.hpp"
#include "qirno/terrain/terrain_materials.hpp"
#include "qirno/terrain/terrain_state.hpp"

namespace qirno::detail {

TerrainState& terrain_state() {
    auto& slot = terrain_state_slot();
    if (!slot)
        terrain_startup();
    return *slot;
}

void terrain_startup() {
    auto& slot = terrain_state_slot();
    if (slot)
        return;
    slot.emplace();
    terrain_register_assets();
    qirno_register_terrain_materials();
}

// The queue goes with the render folder's queue list, which shuts down next.
void terrain_shutdown() { state_slot_reset(terrain_state_slot()); }

} // namespace qirno::detail
