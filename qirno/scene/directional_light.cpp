/*
 * Builds the shadow map matrices of a directional light and publishes one light in the scene
 * state. The constructors all end in the one taking colour and direction, which installs the
 * callbacks that lead from a plain QIRNO_Light to this class. The view reads the published camera
 * position on each call, so matrices taken before and after a camera change do not belong
 * together.
 */
#include "qirno/scene/directional_light.hpp"

#include "qirno/scene/camera_state.hpp"
#include "qirno/scene/scene_state.hpp"

#include "engine/core/matrix.hpp"

#include <cmath>

QIRNO_DirectionalLight::QIRNO_DirectionalLight()
    : QIRNO_DirectionalLight(QIRNO_Color(), QIRNO_Vec3(-1.0, 0.0, -1.0).Normalize()) {}

QIRNO_DirectionalLight::QIRNO_DirectionalLight(qirno::Kept<QIRNO_Color> color)
    : QIRNO_DirectionalLight(std::move(color), QIRNO_Vec3(-1.0, 0.0, -1.0).Normalize()) {}

QIRNO_DirectionalLight::QIRNO_DirectionalLight(qirno::Kept<QIRNO_Color> color, const QIRNO_Vec3& direction)
    : Color(std::move(color.object)), Direction(direction) {
    inherit_(ClassRecord_);
    set_callbacks_();
}

void QIRNO_DirectionalLight::set_callbacks_() {
    // The casts hold because each callback is installed on, and meant to be called with, a
    // QIRNO_DirectionalLight.
    getZFar_ = [](QIRNO_Light& l) { return static_cast<QIRNO_DirectionalLight&>(l).get_shadowmap_zfar_(); };
    getViewMatrix_ = [](QIRNO_Light& l) { return static_cast<QIRNO_DirectionalLight&>(l).get_shadowmap_view_(); };
    getProjMatrix_ = [](QIRNO_Light& l) { return static_cast<QIRNO_DirectionalLight&>(l).get_shadowmap_projection_(); };
    getShadowmapMatrix_ = [](QIRNO_Light& l) {
        return static_cast<QIRNO_DirectionalLight&>(l).get_shadowmap_matrix_();
    };
}

std::vector<double> QIRNO_DirectionalLight::get_shadowmap_view_() const {
    const QIRNO_Vec3& eye = qirno_camera_get_position();
    // Up is +Z, except for a light along Z (the sun at noon, the library's
    // own "no light" points straight down), where +Z would make the view
    // degenerate: +Y serves there.
    const double length = Direction.Length();
    // Scaling by the length lets Direction stay unnormalised: (0, 0, -5) gives 5 >= 4.995, so up
    // is +Y, while the default direction gives about 0.707 < 0.999 and keeps +Z.
    const bool vertical = length > 0.0 && std::abs(Direction.Z) >= length * 0.999;
    return gm::matrix_build_lookat(eye.X, eye.Y, eye.Z, eye.X + Direction.X, eye.Y + Direction.Y, eye.Z + Direction.Z,
                                   0.0, vertical ? 1.0 : 0.0, vertical ? 0.0 : 1.0);
}

std::vector<double> QIRNO_DirectionalLight::get_shadowmap_projection_() const {
    // With the default area of 1024 the depth runs from -512 to 512.
    return gm::matrix_build_projection_ortho(ShadowmapArea, ShadowmapArea, -ShadowmapArea * 0.5, ShadowmapArea * 0.5);
}

std::vector<double> QIRNO_DirectionalLight::get_shadowmap_matrix_() {
    // Goes through the callbacks, so a replaced view or projection callback also changes this
    // product.
    return gm::matrix_multiply(getViewMatrix_(*this), getProjMatrix_(*this));
}

std::shared_ptr<QIRNO_DirectionalLight> qirno_light_directional_get() {
    return qirno::detail::scene_state().qirnoDirectionalLight;
}

void qirno_light_directional_set(std::shared_ptr<QIRNO_DirectionalLight> light) {
    qirno::detail::scene_state().qirnoDirectionalLight = std::move(light);
}
