/*
 * Gives the spot light its shadow-map callbacks and computes the matrices behind them. The
 * constructor installs the callbacks; the combined matrix then runs the installed view and
 * projection callbacks, not the class's own methods.
 */
#include "qirno/scene/spot_light.hpp"

#include "engine/core/matrix.hpp"

#include <cmath>

QIRNO_SpotLight::QIRNO_SpotLight(qirno::Kept<QIRNO_Color> color, qirno::Kept<QIRNO_Vec3> position, double range,
                                 const QIRNO_Vec3& direction, double angleInner, double angleOuter)
    : QIRNO_PunctualLight(std::move(color), std::move(position), range), Direction(direction), AngleInner(angleInner),
      AngleOuter(angleOuter) {
    inherit_(ClassRecord_);
    // The callbacks capture nothing and work on the light passed in, which the unchecked cast
    // requires to be a QIRNO_SpotLight.
    getZFar_ = [](QIRNO_Light& l) { return static_cast<QIRNO_SpotLight&>(l).get_shadowmap_zfar_(); };
    getViewMatrix_ = [](QIRNO_Light& l) { return static_cast<QIRNO_SpotLight&>(l).get_shadowmap_view_(); };
    getProjMatrix_ = [](QIRNO_Light& l) { return static_cast<QIRNO_SpotLight&>(l).get_shadowmap_projection_(); };
    getShadowmapMatrix_ = [](QIRNO_Light& l) { return static_cast<QIRNO_SpotLight&>(l).get_shadowmap_matrix_(); };
}

std::vector<double> QIRNO_SpotLight::get_shadowmap_view_() const {
    // +Z would make the view degenerate for a light pointing straight up or
    // down, the usual ceiling spot: +Y serves there.
    const double length = Direction.Length();
    // Comparing with the length makes this work for unnormalised directions: (0, 0, -5) gives 5 >=
    // 4.995 and takes +Y, while (1, 0, -1) gives 1 against about 1.41 and keeps +Z.
    const bool vertical = length > 0.0 && std::abs(Direction.Z) >= length * 0.999;
    const QIRNO_Vec3& p = position();
    return gm::matrix_build_lookat(p.X, p.Y, p.Z, p.X + Direction.X, p.Y + Direction.Y, p.Z + Direction.Z, 0.0,
                                   vertical ? 1.0 : 0.0, vertical ? 0.0 : 1.0);
}

std::vector<double> QIRNO_SpotLight::get_shadowmap_projection_() const {
    // AngleOuter is measured from the axis, so the full field of view is double: 20 gives 40
    // degrees.
    return gm::matrix_build_projection_perspective_fov(AngleOuter * 2.0, 1.0, 0.01, Range);
}

std::vector<double> QIRNO_SpotLight::get_shadowmap_matrix_() {
    return gm::matrix_multiply(getViewMatrix_(*this), getProjMatrix_(*this));
}
