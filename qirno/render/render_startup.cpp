#include "qirno/render/render_startup.hpp"

#include "qirno/core/state_slot.hpp"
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

std::shared_ptr<QIRNO_RenderQueue> find_queue(const std::string& name) {
    for (const auto& queue : qirno_render_queues_get())
        if (queue->Name == name)
            return queue;
    return nullptr;
}

} // namespace

bool render_started() { return render_state_slot().has_value(); }

RenderState& render_state() {
    // the state alone: registrations belong to qirno_startup()
    auto& slot = render_state_slot();
    if (!slot)
        slot.emplace();
    return *slot;
}

RenderState* render_state_if_started() {
    auto& slot = render_state_slot();
    return slot ? &*slot : nullptr;
}

void render_startup() {
    render_state();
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
    auto& slot = render_state_slot();
    if (!slot)
        return;
    // the materials folder shuts down next and drops its hooks with its state
    qirno_instance_id_source_register({});
    // records hold their materials and materials their queues: emptying the
    // queues breaks those cycles
    for (const auto& queue : slot->qirnoRenderQueues) queue->clear();
    slot->qirnoInstanceIDBatch = QIRNO_RenderValue();
    state_slot_reset(slot);
}

} // namespace qirno::detail
