#include "qirno/scene/scene_startup.hpp"

#include "qirno/scene/directional_light.hpp"
#include "qirno/scene/image_based_light.hpp"
#include "qirno/scene/scene_state.hpp"

namespace qirno::detail {

namespace {

// None before start-up and after shutdown; see core_startup.cpp.
std::unique_ptr<SceneState> sceneState;

} // namespace

SceneState& scene_state() {
    if (sceneState == nullptr)
        scene_startup();
    return *sceneState;
}

void scene_startup() {
    if (sceneState != nullptr)
        return;
    sceneState = std::make_unique<SceneState>();
}

void scene_shutdown() { sceneState.reset(); }

} // namespace qirno::detail
