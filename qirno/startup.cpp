#include "qirno/startup.hpp"

#include "qirno/animation/animation_startup.hpp"
#include "qirno/core/core_startup.hpp"
#include "qirno/gizmo/gizmo_startup.hpp"
#include "qirno/importers/importers_startup.hpp"
#include "qirno/library_state.hpp"
#include "qirno/materials/materials_startup.hpp"
#include "qirno/model/model_startup.hpp"
#include "qirno/particles/particles_startup.hpp"
#include "qirno/render/render_startup.hpp"
#include "qirno/renderers/renderers_startup.hpp"
#include "qirno/resources/resources_startup.hpp"
#include "qirno/scene/scene_startup.hpp"
#include "qirno/shaders/shaders_startup.hpp"
#include "qirno/terrain/terrain_startup.hpp"

#include <exception>

namespace {

// Each folder's start-up in the library's order; each one's accessor made
// its state already if code used it before.
void start_folders() {
    qirno::detail::core_startup();
    qirno::detail::resources_startup();
    qirno::detail::model_startup();
    qirno::detail::scene_startup();
    qirno::detail::shaders_startup();
    qirno::detail::materials_startup();
    qirno::detail::render_startup();
    // the built-in materials record into render queues, so they come once
    // the render folder has started
    qirno::detail::materials_register_builtins();
    qirno::detail::gizmo_startup();
    qirno::detail::renderers_startup();
    qirno::detail::animation_startup();
    qirno::detail::importers_startup();
    qirno::detail::terrain_startup();
    qirno::detail::particles_startup();
}

} // namespace

void qirno_startup() {
    auto& state = qirno::detail::library_state();
    if (state.started)
        return;
    try {
        start_folders();
    } catch (...) {
        // what did start is undone; a failure of the undoing is secondary
        try {
            qirno_shutdown();
        } catch (...) {
        }
        throw;
    }
    state.started = true;
}

void qirno_shutdown() {
    auto& state = qirno::detail::library_state();
    // first, while every folder exists for the callbacks to use
    const std::exception_ptr failure = qirno::detail::core_cancel_pending_loads();
    qirno::detail::particles_shutdown();
    qirno::detail::terrain_shutdown();
    qirno::detail::importers_shutdown();
    qirno::detail::animation_shutdown();
    qirno::detail::renderers_shutdown();
    qirno::detail::gizmo_shutdown();
    qirno::detail::render_shutdown();
    qirno::detail::materials_shutdown();
    qirno::detail::shaders_shutdown();
    qirno::detail::scene_shutdown();
    qirno::detail::model_shutdown();
    qirno::detail::resources_shutdown();
    qirno::detail::core_shutdown();
    state.started = false;
    state.generation += 1;
    if (failure)
        std::rethrow_exception(failure);
}
