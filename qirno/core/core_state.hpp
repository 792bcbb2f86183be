#pragma once

// The core services' global state, in one place.

#include "qirno/core/async.hpp"

#include <cstddef>
#include <cstdint>
#include <typeindex>
#include <unordered_map>
#include <optional>

namespace qirno::detail {

struct CoreState {
    // The pending requests by request id. An entry lives from the start of
    // its load until its event is handled; a buffer request owns its buffer
    // until then.
    std::unordered_map<std::int64_t, QirnoAsyncRequest> qirnoAsyncCallback;
    std::unordered_map<std::int64_t, QirnoSpriteRequest> qirnoSpriteCallback;

    // Per library class, made when its first instance is constructed: how
    // far its QIRNO_Class part lies from its start, in bytes. An engine value
    // holds an object as an untyped pointer and the type it was stored as;
    // this finds the library object in it whatever class it was stored as.
    std::unordered_map<std::type_index, std::ptrdiff_t> qirnoClassOffsets;
};

// The core folder's state, the folder's member of the one library state;
// its first use makes it, registering nothing (see qirno/startup.hpp).
CoreState& core_state();
// The folder's member of the one library state (qirno/library_state.hpp),
// empty until the folder starts; for its start-up and shutdown only.
std::optional<CoreState>& core_state_slot();

} // namespace qirno::detail
