/*
 * Turns draws, material changes, conditional blocks and resets into records at the end of a
 * queue's command list; nothing is drawn at this point. Each method arranges its arguments in
 * replay order and hands them to record_, which puts the command number and count in front. Draws
 * also pick up the instance id from the shared render state, so that id has to be set before the
 * draw is recorded.
 */
#include "qirno/render/render_queue.hpp"

#include "qirno/render/render_state.hpp"

// Recorders of the structural commands; see render_queue_record_gpu.cpp for
// the GPU-state, shader, uniform and matrix ones.

namespace {

using Value = QIRNO_RenderValue;
using Command = QIRNO_ERenderCommand;

// Read while recording, so a later qirno_set_instance_id leaves earlier records as they are.
Value instance_id() { return Value(qirno::detail::render_state().qirnoInstanceID); }

// Undefined batch ids mean that none are set, and the batch then carries the single current id.
Value batch_instance_ids() {
    const auto& state = qirno::detail::render_state();
    return state.qirnoInstanceIDBatch.is_undefined() ? Value(state.qirnoInstanceID) : state.qirnoInstanceIDBatch;
}

} // namespace

QIRNO_RenderQueue& QIRNO_RenderQueue::apply_material(Value material, Value vertexFormat, Value enabledPasses) {
    // The default argument covers a mask left out; this covers one passed as undefined. In -1 all
    // bits are set, so Forward (bit 3, value 8) passes, as does each other pass.
    if (enabledPasses.is_undefined())
        enabledPasses = Value(-1.0);
    return record_(Command::ApplyMaterial, {vertexFormat, material, enabledPasses});
}

QIRNO_RenderQueue& QIRNO_RenderQueue::begin_conditional_block() { return record_(Command::BeginConditionalBlock, {}); }

QIRNO_RenderQueue& QIRNO_RenderQueue::check_render_pass(Value passMask) {
    // An undefined mask is recorded as it is; unlike in apply_material, no -1 replaces it.
    return record_(Command::CheckRenderPass, {passMask});
}

QIRNO_RenderQueue& QIRNO_RenderQueue::draw_mesh(Value vertexBuffer, Value vertexFormat, Value primitiveType,
                                                Value materialIndex, Value material, Value matrix) {
    // Seven values follow the number and the count, so one call adds nine entries.
    return record_(Command::DrawMesh,
                   {instance_id(), vertexFormat, material, matrix, materialIndex, primitiveType, vertexBuffer});
}

QIRNO_RenderQueue& QIRNO_RenderQueue::draw_mesh_animated(Value vertexBuffer, Value vertexFormat, Value primitiveType,
                                                         Value materialIndex, Value material, Value matrix,
                                                         Value bones) {
    // The bones sit at argument 4, which moves material index, primitive and buffer to 5, 6 and 7,
    // one further than in draw_mesh.
    return record_(Command::DrawMeshAnimated,
                   {instance_id(), vertexFormat, material, matrix, bones, materialIndex, primitiveType, vertexBuffer});
}

QIRNO_RenderQueue& QIRNO_RenderQueue::draw_mesh_batched(Value vertexBuffer, Value vertexFormat, Value primitiveType,
                                                        Value materialIndex, Value material, Value matrix,
                                                        Value batchData) {
    // Batch data takes argument 4, where draw_mesh_animated has its bones.
    return record_(Command::DrawMeshBatched, {batch_instance_ids(), vertexFormat, material, matrix, batchData,
                                              materialIndex, primitiveType, vertexBuffer});
}

// An empty argument list still adds two entries, the number and a count of 0. Matching this with
// begin_conditional_block is up to the caller.
QIRNO_RenderQueue& QIRNO_RenderQueue::end_conditional_block() { return record_(Command::EndConditionalBlock, {}); }
QIRNO_RenderQueue& QIRNO_RenderQueue::pop_gpu_state() { return record_(Command::PopGpuState, {}); }
QIRNO_RenderQueue& QIRNO_RenderQueue::push_gpu_state() { return record_(Command::PushGpuState, {}); }
QIRNO_RenderQueue& QIRNO_RenderQueue::reset_material() { return record_(Command::ResetMaterial, {}); }
QIRNO_RenderQueue& QIRNO_RenderQueue::reset_shader() { return record_(Command::ResetShader, {}); }
