/*
 * Keeps six square face surfaces around one eye point and offers them in turn as render targets.
 * set_target takes the next face from a counter, gets its surface through get_surface and loads
 * that face's view and the shared projection. to_single_surface copies the faces as they stand, so
 * it belongs after the face loop.
 */
#include "qirno/renderers/cubemap.hpp"

#include "qirno/core/exception.hpp"
#include "qirno/renderers/surface_check.hpp"

#include "engine/core/matrix.hpp"
#include "engine/gpu/draw.hpp"
#include "engine/gpu/gpu_scopes.hpp"

#include <string>

namespace {

// Right, up and forward of each face; right = up x forward.
struct FaceAxes {
    QIRNO_Vec3 right;
    QIRNO_Vec3 up;
    QIRNO_Vec3 forward;
};

constexpr std::array<FaceAxes, 6> cube_faces{{
    {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}},
    {{0, -1, 0}, {0, 0, 1}, {-1, 0, 0}},
    {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
    {{1, 0, 0}, {0, 0, 1}, {0, -1, 0}},
    {{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}},
    {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}},
}};

int checked_side(int side, const char* method) {
    if (side < 0 || side >= static_cast<int>(cube_faces.size()))
        throw QIRNO_OutOfRangeException(std::string("QIRNO_Cubemap.") + method + ": face " + std::to_string(side) +
                                        " is not one of 0 to 5");
    return side;
}

} // namespace

QIRNO_Cubemap::QIRNO_Cubemap(double resolution) : Resolution(resolution) {
    inherit_(ClassRecord_);
    implement(QIRNO_IRenderTarget::Interface);
}

gm::Surface QIRNO_Cubemap::get_surface(int side) {
    gm::Surface& slot = Sides[checked_side(side, "get_surface")];
    // The result is stored back because the check may answer with a different handle than it was
    // given.
    slot = qirno_surface_check(slot, Resolution, Resolution);
    return slot;
}

void QIRNO_Cubemap::to_single_surface(double color, double alpha) {
    Surface = qirno_surface_check(Surface, 8.0 * Resolution, Resolution);
    const gm::SurfaceTargetScope target(Surface);
    gm::draw_clear_alpha(color, alpha);
    // a face that does not exist draws nothing and keeps the clear colour
    for (std::size_t i = 0; i < Sides.size(); ++i) gm::draw_surface(Sides[i], static_cast<double>(i) * Resolution, 0.0);
}

std::vector<double> QIRNO_Cubemap::get_view_matrix(int side) const {
    const FaceAxes& face = cube_faces[checked_side(side, "get_view_matrix")];
    const QIRNO_Vec3 n = Position.Scale(-1.0);
    const QIRNO_Vec3 &r = face.right, &u = face.up, &f = face.forward;
    // The last four values are the translation, -Position measured along the face's axes. On face
    // 0 with Position (10, 0, 0), f.Dot(n) is -10, so the world point (15, 0, 0) gets depth 15 -
    // 10 = 5.
    return {r.X, u.X, f.X, 0.0, r.Y, u.Y, f.Y, 0.0, r.Z, u.Z, f.Z, 0.0, r.Dot(n), u.Dot(n), f.Dot(n), 1.0};
}

std::vector<double> QIRNO_Cubemap::get_projection_matrix() const {
    return gm::matrix_build_projection_perspective_fov(90.0, 1.0, ZNear, ZFar);
}

bool QIRNO_Cubemap::set_target() {
    // The counter moves on before the face is used: six calls take faces 0 to 5, and the seventh
    // finds 6, starts over and sets no target.
    const int side = renderTo_++;
    if (side < 6) {
        // The target is set before the matrices because setting it loads a 2D view of its own,
        // which would replace the face's.
        gm::surface_set_target(get_surface(side));
        gm::matrix_set(gm::matrix_view, get_view_matrix(side));
        gm::matrix_set(gm::matrix_projection, get_projection_matrix());
        return true;
    }
    renderTo_ = 0;
    return false;
}

QIRNO_Cubemap& QIRNO_Cubemap::reset_target() {
    gm::surface_reset_target();
    return *this;
}

void QIRNO_Cubemap::destroy() {
    QIRNO_Class::destroy();
    for (gm::Surface side : Sides)
        if (gm::surface_exists(side))
            gm::surface_free(side);
    if (gm::surface_exists(Surface))
        gm::surface_free(Surface);
}
