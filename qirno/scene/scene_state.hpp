#pragma once

// The scene folder's global state: the published camera and the lighting
// that every shader uploads when it becomes current.

#include "qirno/math/color.hpp"
#include "qirno/math/vec3.hpp"
#include "qirno/scene/punctual_lights.hpp"

#include <memory>
#include <optional>

class QIRNO_BaseCamera;
class QIRNO_DirectionalLight;
class QIRNO_ImageBasedLight;

namespace qirno::detail {

struct SceneState {
    // The camera applied last; never null. Shared with whoever set it.
    std::shared_ptr<QIRNO_Vec3> qirnoCameraPosition = std::make_shared<QIRNO_Vec3>(0.0, 0.0, 0.0);
    double qirnoZFar = 1.0;
    double qirnoCameraExposure = 1.0;
    // The camera applied last; empty until one is, and again once that
    // camera is destroyed. Read by the editor gizmo.
    std::shared_ptr<QIRNO_BaseCamera> qirnoCameraCurrent;

    // Ambient light from above and below (engine colours 16777215 and
    // 8421504), and whether lightmapped models receive it.
    QIRNO_Color qirnoAmbientLightUp{255.0, 255.0, 255.0, 1.0};
    QIRNO_Color qirnoAmbientLightDown{128.0, 128.0, 128.0, 1.0};
    bool qirnoAmbientAffectLightmap = true;

    // No fog until its intensity is raised.
    QIRNO_Color qirnoFogColor{255.0, 255.0, 255.0, 1.0};
    double qirnoFogIntensity = 0.0;
    double qirnoFogStart = 0.0;
    double qirnoFogEnd = 1.0;

    // The published lights; null when none is.
    std::shared_ptr<QIRNO_DirectionalLight> qirnoDirectionalLight;
    std::shared_ptr<QIRNO_ImageBasedLight> qirnoImageBasedLight;
    // Replaced, never emptied, by qirno_light_punctual_clear.
    std::shared_ptr<QIRNO_PunctualLightList> qirnoPunctualLights = std::make_shared<QIRNO_PunctualLightList>();
};

// The scene folder's state, the folder's member of the one library state;
// its first use makes it, registering nothing (see qirno/startup.hpp).
SceneState& scene_state();
// The folder's member of the one library state (qirno/library_state.hpp),
// empty until the folder starts; for its start-up and shutdown only.
std::optional<SceneState>& scene_state_slot();

} // namespace qirno::detail
