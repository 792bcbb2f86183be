/*
 * Forwards questions about passes and queues to function pointers held in the shared materials
 * state. Each call reads its pointer anew, so a registration counts from the next call on.
 * Pointers are tested one by one, so a partly filled set works, with fallbacks for the rest.
 */
#include "qirno/materials/material_render_hooks.hpp"

#include "qirno/core/exception.hpp"
#include "qirno/materials/materials_state.hpp"

namespace qirno::detail {

// The whole set is replaced: a member left null in the new one returns to its fallback, even if
// the old set had it.
void material_render_hooks_register(MaterialRenderHooks hooks) { materials_state().renderHooks = hooks; }

int material_render_pass() {
    const auto hook = materials_state().renderHooks.PassGet;
    return hook ? hook() : 3;
}

std::shared_ptr<QIRNO_RenderQueue> material_render_queue_default() {
    const auto hook = materials_state().renderHooks.QueueDefault;
    return hook ? hook() : nullptr;
}

std::optional<std::string> material_render_queue_name(const QIRNO_RenderQueue* queue) {
    const auto hook = materials_state().renderHooks.QueueName;
    // The hook takes a reference, so a null queue has to stop here.
    if (queue == nullptr || !hook)
        return std::nullopt;
    return hook(*queue);
}

std::shared_ptr<QIRNO_RenderQueue> material_render_queue_find(const std::string& name) {
    const auto hook = materials_state().renderHooks.QueueFind;
    return hook ? hook(name) : nullptr;
}

std::shared_ptr<QIRNO_RenderQueue> material_render_queue_create(const std::string& name, double priority) {
    const auto hook = materials_state().renderHooks.QueueCreate;
    return hook ? hook(name, priority) : nullptr;
}

std::string material_render_pass_name(int pass) {
    const auto hook = materials_state().renderHooks.PassName;
    return hook ? hook(pass) : "";
}

int material_render_pass_value(const std::string& name) {
    const auto hook = materials_state().renderHooks.PassValue;
    if (!hook)
        throw QIRNO_Exception("Invalid render pass \"" + name + "\"!");
    return hook(name);
}

} // namespace qirno::detail
