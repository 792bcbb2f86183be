#pragma once

// The render folder's global state, in one place.

#include "qirno/render/render_command.hpp"
#include "qirno/render/render_pass.hpp"

#include "engine/gpu/gpu_state.hpp"

#include <memory>
#include <optional>
#include <vector>

class QIRNO_BaseShader;
class QIRNO_IScreenRect;
class QIRNO_Node;
class QIRNO_RenderQueue;

namespace qirno::detail {

struct RenderState {
    // A queue's destructor looks the list up, and the state's unique_ptr may
    // still point here while the state goes (at the program's exit): the
    // queues go first, from a list of their own, leaving an empty one.
    ~RenderState() { std::vector<std::shared_ptr<QIRNO_RenderQueue>>(std::move(qirnoRenderQueues)).clear(); }
    // The current render pass.
    int qirnoRenderPass = QIRNO_ERenderPass::Forward;
    // The current instance id, recorded by draws and uploaded by shaders.
    double qirnoInstanceID = 0.0;
    // When not undefined, the per-instance ids that batched draws record
    // instead of qirnoInstanceID: one id array, or one per batch.
    QIRNO_RenderValue qirnoInstanceIDBatch;
    // Every live queue, ascending by Priority; a queue leaves it in destroy.
    // Entries made by a constructor own nothing until the list's next read
    // (render_queue.cpp).
    std::vector<std::shared_ptr<QIRNO_RenderQueue>> qirnoRenderQueues;
    // The queue "Default", made by its getter's first call.
    std::shared_ptr<QIRNO_RenderQueue> qirnoRenderQueueDefault;
    // Constructions of queues so far, for default names.
    double renderQueueIdNext = 0.0;
    // The Id pass's shader, made by its getter's first call.
    std::shared_ptr<QIRNO_BaseShader> qirnoShaderId;
    // The GPU settings at start-up, captured once.
    std::optional<gm::GpuState> gpuDefaultState;
    // The nodes a model walk has still to enter; empty between walks. Not
    // owning: the walk's model holds them.
    std::vector<QIRNO_Node*> qirnoRenderStack;
    // The renderer that last ran update, render or present, as its screen
    // rectangle (renderer_current.hpp). Not owning.
    QIRNO_IScreenRect* qirnoRendererCurrent = nullptr;
};

// The render folder's state, the folder's member of the one library state;
// its first use makes it, registering nothing (see qirno/startup.hpp).
RenderState& render_state();
// The folder's member of the one library state (qirno/library_state.hpp),
// empty until the folder starts; for its start-up and shutdown only.
std::optional<RenderState>& render_state_slot();
// The render state when it exists, else null (before start-up, after shutdown).
RenderState* render_state_if_started();

} // namespace qirno::detail
