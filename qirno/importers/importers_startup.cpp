#include "qirno/importers/importers_startup.hpp"

#include "qirno/core/state_slot.hpp"
#include "qirno/importers/importers_state.hpp"

namespace qirno::detail {

ImportersState& importers_state() {
    auto& slot = importers_state_slot();
    if (!slot)
        importers_startup();
    return *slot;
}

void importers_startup() {
    auto& slot = importers_state_slot();
    if (!slot)
        slot.emplace();
}

void importers_shutdown() { state_slot_reset(importers_state_slot()); }

} // namespace qirno::detail
