#pragma once

// The animation folder's global state, in one place.

#include <cstdint>
#include <vector>
#include <optional>

class QIRNO_Node;

namespace qirno::detail {

// One node waiting in the pose walk, with the offset (8 x index) of its
// parent's record, or -1 at the root.
struct AnimStackEntry {
    const QIRNO_Node* node = nullptr;
    std::int64_t parentOffset = -1;
};

struct AnimationState {
    // The pose walk's node stack, shared by every player: grown to the
    // largest model walked so far and never shrunk. Entries above the top
    // are leftovers and never read.
    std::vector<AnimStackEntry> animStack;
    // True while a walk uses animStack; a walk that finds it taken (none
    // should) uses a stack of its own instead.
    bool animStackBusy = false;
};

// The animation folder's state, the folder's member of the one library state;
// its first use makes it, registering nothing (see qirno/startup.hpp).
AnimationState& animation_state();
// The folder's member of the one library state (qirno/library_state.hpp),
// empty until the folder starts; for its start-up and shutdown only.
std::optional<AnimationState>& animation_state_slot();

} // namespace qirno::detail
