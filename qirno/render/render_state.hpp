#pragma once

// The render folder's global state, in one place.

#include "qirno/render/render_pass.hpp"

#include <memory>
#include <vector>

class QIRNO_RenderQueue;

namespace qirno::detail {

struct RenderState {
    // The current render pass.
    int qirnoRenderPass = QIRNO_ERenderPass::Forward;
    // The current instance id, recorded by draws and uploaded by shaders.
    double qirnoInstanceID = 0.0;
    // Every live queue, ascending by Priority; a queue leaves it in destroy.
    std::vector<std::shared_ptr<QIRNO_RenderQueue>> qirnoRenderQueues;
    // The queue "Default", made by its getter's first call.
    std::shared_ptr<QIRNO_RenderQueue> qirnoRenderQueueDefault;
    // Constructions of queues so far, for default names.
    double renderQueueIdNext = 0.0;
};

// The render state. Made on first use by render_startup().
RenderState& render_state();

} // namespace qirno::detail
