#pragma once

#include "engine/core/sprite.hpp"

#include <vector>

// The renderers folder's global state: what the renderers share for the
// whole run. The renderer that ran last is the render folder's
// (qirno/render/renderer_current.hpp), so that the gizmo can read it.

#include "engine/gpu/gpu_state.hpp"

#include <optional>

namespace qirno::detail {

// The ambient-occlusion programs' input handles, looked up by name on the
// first draw only (-1 for an input a program does not have).
struct SsaoHandles {
    bool lookedUp = false;
    int texNoise = -1;
    int texel = -1;
    int clipFar = -1;
    int tanAspect = -1;
    int sampleKernel = -1;
    int radius = -1;
    int power = -1;
    int noiseScale = -1;
    int angleBias = -1;
    int depthRange = -1;
    int blurTexel = -1;
    int blurTexDepth = -1;
    int blurClipFar = -1;
};

struct RenderersState {
    // The GPU state present() draws under, built by the first present.
    std::optional<gm::GpuState> presentState;
    // Ambient occlusion: the 4 x 4 rotation noise and the 8-sample kernel,
    // built at start-up and kept for the whole run, and the programs' handles.
    gm::Sprite ssaoNoise;
    std::vector<double> ssaoKernel;
    SsaoHandles ssaoHandles;
};

// The renderers folder's state, the folder's member of the one library state;
// its first use makes it, registering nothing (see qirno/startup.hpp).
RenderersState& renderers_state();
// The folder's member of the one library state (qirno/library_state.hpp),
// empty until the folder starts; for its start-up and shutdown only.
std::optional<RenderersState>& renderers_state_slot();

} // namespace qirno::detail
