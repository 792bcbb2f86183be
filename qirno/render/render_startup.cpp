#include "qirno/render/render_startup.hpp"

#include "qirno/materials/material_render_hooks.hpp"
#include "qirno/render/render_queue.hpp"
#include "qirno/render/render_state.hpp"
#include "qirno/shaders/instance_id_source.hpp"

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
}

void render_shutdown() {
    if (renderState == nullptr)
        return;
    // the materials folder shuts down next and drops its hooks with its state
    qirno_instance_id_source_register({});
    renderState.reset();
}

} // namespace qirno::detail
