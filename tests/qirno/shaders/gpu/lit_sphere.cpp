/*
 * Opens and closes the off-screen view a test draws its sphere into, and reads pixels back.
 * Closing the view turns the depth test off and pops the target but does not free the surface, so
 * pixels can still be read afterwards and the caller frees it.
 */
#include "lit_sphere.hpp"

#include <cmath>

namespace qirno_test {

SphereView begin_sphere_view(int size, double distance, double fovDegrees) {
    SphereView view;
    view.size = size;
    view.surface = gm::surface_create(size, size);
    gm::surface_set_target(view.surface);
    gm::draw_clear_alpha(gm::c_black, 0.0);
    gm::matrix_set(gm::matrix_view, gm::matrix_build_lookat(-distance, 0, 0, 0, 0, 0, 0, 0, 1));
    gm::matrix_set(gm::matrix_projection, gm::matrix_build_projection_perspective_fov(-fovDegrees, -1.0, 0.1, 100.0));
    gm::matrix_set(gm::matrix_world, gm::matrix_build_identity());
    gm::gpu_set_ztestenable(true);
    gm::gpu_set_zwriteenable(true);
    gm::gpu_set_cullmode(gm::cull_noculling);
    qirno_camera_set_position(QIRNO_Vec3(-distance, 0, 0));
    return view;
}

void end_sphere_view(SphereView&) {
    gm::gpu_set_ztestenable(false);
    gm::surface_reset_target();
}

std::array<int, 4> pixel(const SphereView& view, int x, int y) {
    // The lowest byte is red: 0xFF000080 gives {128, 0, 0, 255}.
    const std::int64_t p = gm::surface_getpixel_ext(view.surface, x, y);
    return {int(p & 0xFF), int((p >> 8) & 0xFF), int((p >> 16) & 0xFF), int((p >> 24) & 0xFF)};
}

} // namespace qirno_test
