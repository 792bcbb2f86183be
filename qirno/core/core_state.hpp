#pragma once

// The core services' global state, in one place.

#include "qirno/core/async.hpp"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <typeindex>
#include <unordered_map>

class QIRNO_BaseRenderer;

namespace qirno::detail {

struct CoreState {
    // The pending requests by request id. An entry lives from the start of
    // its load until its event is handled; a buffer request owns its buffer
    // until then.
    std::unordered_map<std::int64_t, QirnoAsyncRequest> qirnoAsyncCallback;
    std::unordered_map<std::int64_t, QirnoSpriteRequest> qirnoSpriteCallback;

    // The renderer that is current; empty means none ("undefined"). Empty
    // from start-up until a renderer's update, render or present runs: each
    // of these stores the renderer itself here before doing its own work. A
    // renderer's destroy empties the slot only when that renderer is the one
    // in it. Read by the renderers and by the gizmo's per-frame update.
    std::shared_ptr<QIRNO_BaseRenderer> qirnoRendererCurrent;

    // Per library class, made when its first instance is constructed: how
    // far its QIRNO_Class part lies from its start, in bytes. An engine value
    // holds an object as an untyped pointer and the type it was stored as;
    // this finds the library object in it whatever class it was stored as.
    std::unordered_map<std::type_index, std::ptrdiff_t> qirnoClassOffsets;

    // True once qirno_startup() has run every folder's start-up.
    bool qirnoStarted = false;
};

// The core state. Made on first use by core_startup(), so code that runs
// before qirno_startup() (a test, a tool) finds it empty rather than absent.
CoreState& core_state();

} // namespace qirno::detail
