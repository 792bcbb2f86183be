#include "qirno/scene/spot_light.hpp"

#include "engine/core/matrix.hpp"

#include <cmath>

QIRNO_SpotLight::QIRNO_SpotLight(const QIRNO_Color& color, const QIRNO_Vec3& position, double range,
                                 const QIRNO_Vec3& direction, double angleInner, double angleOuter)
    : QIRNO_PunctualLight(color, position, range), Direction(direction), AngleInner(angleInner),
      AngleOuter(angleOuter) {
    inherit_(ClassRecord_);
    getZFar_ = [](QIRNO_Light& l) { return static_cast<QIRNO_SpotLight&>(l).get_shadowmap_zfar_(); };
    getViewMatrix_ = [](QIRNO_Light& l) { return static_cast<QIRNO_SpotLight&>(l).get_shadowmap_view_(); };
    getProjMatrix_ = [](QIRNO_Light& l) { return static_cast<QIRNO_SpotLight&>(l).get_shadowmap_projection_(); };
    getShadowmapMatrix_ = [](QIRNO_Light& l) { return static_cast<QIRNO_SpotLight&>(l).get_shadowmap_matrix_(); };
}

std::vector<double> QIRNO_SpotLight::get_shadowmap_view_() const {
    // +Z would make the view degenerate for a light pointing straight up or
    // down, the usual ceiling spot: +Y serves there.
    const double length = Direction.Length();
    const bool vertical = length > 0.0 && std::abs(Direction.Z) >= length * 0.999;
    return gm::matrix_build_lookat(Position.X, Position.Y, Position.Z, Position.X + Direction.X,
                                   Position.Y + Direction.Y, Position.Z + Direction.Z, 0.0, vertical ? 1.0 : 0.0,
                                   vertical ? 0.0 : 1.0);
}

std::vector<double> QIRNO_SpotLight::get_shadowmap_projection_() const {
    return gm::matrix_build_projection_perspective_fov(AngleOuter * 2.0, 1.0, 0.01, Range);
}

std::vector<double> QIRNO_SpotLight::get_shadowmap_matrix_() {
    return gm::matrix_multiply(getViewMatrix_(*this), getProjMatrix_(*this));
}
