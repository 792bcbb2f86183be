/*
 * Creates the importers state whenever its slot is empty, so the first use after a reset starts
 * again with nothing cached.
 */
#include "qirno/importers/importers_startup.hpp"

#include "qirno/core/state_slot.hpp"
#include "qirno/importers/importers_state.hpp"

namespace qirno::detail {

ImportersState& importers_state() {
    // the state alone: registrations belong to qirno_startup()
    auto& slot = importers_state_slot();
    if (!slot)
        slot.emplace();
    return *slot;
}

void importers_startup() { importers_state(); }

void importers_shutdown() { state_slot_reset(importers_state_slot()); }

} // namespace qirno::detail
