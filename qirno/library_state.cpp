#include "qirno/library_state.hpp"

#include "qirno/core/state_generation.hpp"

namespace qirno::detail {

namespace {

// A plain pointer, constant-initialised and never freed: the state can be
// reached at any point of static initialisation or teardown, and nothing of
// the library runs at process exit (see qirno/startup.hpp).
LibraryState* current = nullptr;

} // namespace

LibraryState& library_state() {
    if (current == nullptr)
        current = new LibraryState();
    return *current;
}

std::uint64_t library_generation() { return current ? current->generation : 0; }

std::optional<CoreState>& core_state_slot() { return library_state().core; }
std::optional<ResourcesState>& resources_state_slot() { return library_state().resources; }
std::optional<ModelState>& model_state_slot() { return library_state().model; }
std::optional<SceneState>& scene_state_slot() { return library_state().scene; }
std::optional<ShadersState>& shaders_state_slot() { return library_state().shaders; }
std::optional<MaterialsState>& materials_state_slot() { return library_state().materials; }
std::optional<RenderState>& render_state_slot() { return library_state().render; }
std::optional<GizmoState>& gizmo_state_slot() { return library_state().gizmo; }
std::optional<RenderersState>& renderers_state_slot() { return library_state().renderers; }
std::optional<AnimationState>& animation_state_slot() { return library_state().animation; }
std::optional<ImportersState>& importers_state_slot() { return library_state().importers; }
std::optional<TerrainState>& terrain_state_slot() { return library_state().terrain; }
std::optional<ParticlesState>& particles_state_slot() { return library_state().particles; }

} // namespace qirno::detail
