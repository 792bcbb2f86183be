#pragma once

// How materials reach the render folder, which comes after this one: the
// current render pass and the render queues, through hooks that the render
// folder's start-up registers.

#include <memory>
#include <optional>
#include <string>

class QIRNO_RenderQueue;

namespace qirno::detail {

struct MaterialRenderHooks {
    // The current render pass.
    int (*PassGet)() = nullptr;
    // The queue every new material records into.
    std::shared_ptr<QIRNO_RenderQueue> (*QueueDefault)() = nullptr;
    // A queue's name, as a material file stores it.
    std::optional<std::string> (*QueueName)(const QIRNO_RenderQueue& queue) = nullptr;
    // The first queue of the queue list with exactly this name, or null.
    std::shared_ptr<QIRNO_RenderQueue> (*QueueFind)(const std::string& name) = nullptr;
    // A new queue in the queue list.
    std::shared_ptr<QIRNO_RenderQueue> (*QueueCreate)(const std::string& name, double priority) = nullptr;
    // A pass's name ("" for none) and a name's pass (throwing for none).
    std::string (*PassName)(double pass) = nullptr;
    int (*PassValue)(const std::string& name) = nullptr;
};

// Registers the hooks (the render folder's start-up does); a second
// registration replaces the first.
void material_render_hooks_register(MaterialRenderHooks hooks);

// The current render pass: the hook's answer, Forward (3) while none is
// registered.
int material_render_pass();
// The default queue, null while no hook is registered.
std::shared_ptr<QIRNO_RenderQueue> material_render_queue_default();
// The queue's name; none without a queue or a hook.
std::optional<std::string> material_render_queue_name(const QIRNO_RenderQueue* queue);
// The queue of that name, null when there is none (or no hook).
std::shared_ptr<QIRNO_RenderQueue> material_render_queue_find(const std::string& name);

// A new queue of that name and priority; null without the hook.
std::shared_ptr<QIRNO_RenderQueue> material_render_queue_create(const std::string& name, double priority);
// qirno_render_pass_to_string and qirno_render_pass_from_string; without the
// hooks every name is unknown.
std::string material_render_pass_name(int pass);
int material_render_pass_value(const std::string& name);

} // namespace qirno::detail
