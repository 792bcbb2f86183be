#include "qirno/render/render_startup.hpp"

#include "qirno/materials/material_render_hooks.hpp"
#include "qirno/render/gpu_default_state.hpp"
#include "qirno/render/instance_id_shader.hpp"
#include "qirno/render/render_queue.hpp"
#include "qirno/render/render_state.hpp"
#include "qirno/shaders/base_shader.hpp"
#include "qirno/shaders/instance_id_source.hpp"
#include "qirno/shaders/shader_registry.hpp"

namespace qirno::detail {

namespace {

// None before start-up and after shutdown; see core_startup.cpp.
std::unique_ptr<RenderState> renderState;

std::shared_ptr<QIRNO_RenderQueue> find_queue(const std::string& name) {
    for (const auto& queue : qirno_render_queues_get())
        if (queue->Name == name)
            return queue;
    return nullptr;
}

} // namespace

RenderState& render_state() {
    if (renderState == nullptr)
        render_startup();
    return *renderState;
}

RenderState* render_state_if_started() { return renderState.get(); }

void render_startup() {
    if (renderState != nullptr)
        return;
    renderState = std::make_unique<RenderState>();
    material_render_hooks_register({
        .PassGet = [] { return render_state().qirnoRenderPass; },
        .QueueDefault = [] { return qirno_render_queue_get_default(); },
        .QueueName = [](const QIRNO_RenderQueue& queue) -> std::optional<std::string> { return queue.Name; },
        .QueueFind = find_queue,
        .QueueCreate = [](const std::string& name,
                          double priority) { return qirno_render_queue_create(name, priority); },
        .PassName = qirno_render_pass_to_string,
        .PassValue = qirno_render_pass_from_string,
    });
    qirno_instance_id_source_register([] { return render_state().qirnoInstanceID; });
    // the start-up settings, before any material or game code changes them
    qirno_gpu_get_default_state();
    // one shader under four names; the last one stays its own
    for (const char* name : {"QIRNO_SHADER_INSTANCE_ID", "QIRNO_SHADER_INSTANCE_ID_ANIMATED",
                             "QIRNO_SHADER_INSTANCE_ID_BATCHED", "QIRNO_SHADER_LIGHTMAP_INSTANCE_ID"})
        qirno_shader_register(name, qirno_shader_id());
}

void render_shutdown() {
    if (renderState == nullptr)
        return;
    // the materials folder shuts down next and drops its hooks with its state
    qirno_instance_id_source_register({});
    // records hold their materials and materials their queues: emptying the
    // queues breaks those cycles
    for (const auto& queue : renderState->qirnoRenderQueues) queue->clear();
    renderState->qirnoInstanceIDBatch = QIRNO_RenderValue();
    renderState.reset();
}

} // namespace qirno::detail
