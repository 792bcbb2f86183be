#pragma once

// The core services' global state, in one place.

#include "qirno/core/async.hpp"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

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

    // The scratch pair qirno_string_explode splits into, kept so that
    // exploding allocates nothing per piece.
    std::vector<std::string> qirnoStringExplodeTemp = std::vector<std::string>(2);

    // True once qirno_startup() has run every folder's start-up.
    bool qirnoStarted = false;
};

// The core state. Made on first use by core_startup(), so code that runs
// before qirno_startup() (a test, a tool) finds it empty rather than absent.
CoreState& core_state();

} // namespace qirno::detail
