#pragma once

#include <memory>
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

// A built-in resource that a folder's state keeps in `slot`: made by build()
// on its first use and kept until the folder shuts down. Every getter of the
// library's built-in shaders, materials and models has this shape.
template <class T, class Build>
const std::shared_ptr<T>& lazy_slot(std::shared_ptr<T>& slot, Build&& build) {
    if (slot == nullptr)
        slot = build();
    return slot;
}

} // namespace qirno::detail
