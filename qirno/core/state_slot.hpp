#pragma once

#include <optional>
#include <utility>

namespace qirno::detail {

// Empties a folder's member of the library state. The member reads as empty
// before anything it held is destroyed, so a destructor that runs inside the
// teardown (a shader leaving the current-shader slot, say) and asks whether
// the folder has started finds it gone rather than half-destroyed.
template <class State>
void state_slot_reset(std::optional<State>& slot) {
    if (!slot)
        return;
    std::optional<State> dying = std::move(slot);
    slot.reset();
}

} // namespace qirno::detail
