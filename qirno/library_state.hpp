#pragma once

// The library's whole mutable state: one object, one member per folder in
// the library's order. Folder code reaches its part through that folder's
// accessor (detail::core_state(), ...), not through this header; the
// start-up and shutdown in qirno/startup.cpp are its only other users.

#include "qirno/animation/animation_state.hpp"
#include "qirno/core/core_state.hpp"
#include "qirno/gizmo/gizmo_state.hpp"
#include "qirno/importers/importers_state.hpp"
#include "qirno/materials/materials_state.hpp"
#include "qirno/model/model_state.hpp"
#include "qirno/particles/particles_state.hpp"
#include "qirno/render/render_state.hpp"
#include "qirno/renderers/renderers_state.hpp"
#include "qirno/resources/resources_state.hpp"
#include "qirno/scene/scene_state.hpp"
#include "qirno/shaders/shaders_state.hpp"
#include "qirno/terrain/terrain_state.hpp"

#include <cstdint>
#include <optional>

namespace qirno::detail {

// A member is empty until its folder's accessor or its start-up makes it
// (only the start-up, from qirno_startup(), registers anything) and empty
// again once its folder has shut down.
// qirno_shutdown() shuts the folders down in reverse member order, so each
// folder goes while every folder it may refer to still exists. Math and
// collision keep no state.
struct LibraryState {
    std::optional<CoreState> core;
    std::optional<ResourcesState> resources;
    std::optional<ModelState> model;
    std::optional<SceneState> scene;
    std::optional<ShadersState> shaders;
    std::optional<MaterialsState> materials;
    std::optional<RenderState> render;
    std::optional<GizmoState> gizmo;
    std::optional<RenderersState> renderers;
    std::optional<AnimationState> animation;
    std::optional<ImportersState> importers;
    std::optional<TerrainState> terrain;
    std::optional<ParticlesState> particles;

    // True from the end of qirno_startup() to the next qirno_shutdown().
    bool started = false;
    // How many times qirno_shutdown() has run in this process; never reset.
    // An object that holds engine resources remembers the value it was made
    // under (see qirno/core/state_generation.hpp).
    std::uint64_t generation = 0;
};

// The one library state of the process, made on first use and never
// destroyed (see qirno/startup.hpp).
LibraryState& library_state();

} // namespace qirno::detail
