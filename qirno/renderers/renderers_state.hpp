#pragma once

// The renderers folder's global state: the renderer that ran last and what
// the renderers share for the whole run.

#include "engine/gpu/gpu_state.hpp"

#include <optional>

class QIRNO_BaseRenderer;

namespace qirno::detail {

struct RenderersState {
    // The renderer that last ran update, render or present; its destroy and
    // its destructor clear it. Not owning.
    QIRNO_BaseRenderer* qirnoRendererCurrent = nullptr;
    // The GPU state present() draws under, built by the first present.
    std::optional<gm::GpuState> presentState;
};

// The renderers' state. Made on first use by renderers_startup().
RenderersState& renderers_state();

} // namespace qirno::detail
