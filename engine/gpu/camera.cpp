/*
 * Keeps cameras and the eight view slots in the registry inside the graphics state, and turns a
 * camera into the current view and projection. The setters only change the stored record; nothing
 * reaches the matrices until camera_apply is called. Applying copies the values, so later changes
 * to a camera need another camera_apply.
 */
#include "engine/gpu/camera.hpp"

#include "engine/core/error.hpp"
#include "engine/core/matrix.hpp"
#include "engine/gpu/draw_pipeline.hpp"
#include "engine/gpu/graphics_state.hpp"

namespace gm {
namespace {

using detail::CameraRecord;

detail::CameraRegistry& registry() { return detail::graphics_state().cameras; }

CameraRecord& get(Camera camera, const char* caller) { return registry().cameras.get(camera.id, caller); }

// Copies the values, so the caller's span need not outlive the call.
std::vector<double> checked(std::span<const double> m, const char* caller) {
    if (m.size() != 16)
        throw Error(std::string(caller) + ": a matrix has 16 values, not " + std::to_string(m.size()));
    return {m.begin(), m.end()};
}

int check_view(int index, const char* caller) {
    if (index < 0 || index >= 8)
        throw Error(std::string(caller) + ": no view " + std::to_string(index));
    return index;
}

} // namespace

Camera camera_create() {
    // Both matrices start as identities, which camera_apply relies on when only one of them is set
    // later.
    return Camera(registry().cameras.add(CameraRecord{matrix_build_identity(), matrix_build_identity()}));
}

void camera_destroy(Camera camera) { registry().cameras.erase(camera.id); }
bool camera_exists(Camera camera) { return registry().cameras.contains(camera.id); }

void camera_set_view_mat(Camera camera, std::span<const double> m) {
    CameraRecord& c = get(camera, "camera_set_view_mat");
    // A wrong length throws here, before the record or its flag has changed.
    c.view = checked(m, "camera_set_view_mat");
    c.has_view = true;
}

void camera_set_proj_mat(Camera camera, std::span<const double> m) {
    CameraRecord& c = get(camera, "camera_set_proj_mat");
    c.projection = checked(m, "camera_set_proj_mat");
    c.has_projection = true;
}

void camera_set_view_size(Camera camera, double width, double height) {
    CameraRecord& c = get(camera, "camera_set_view_size");
    c.width = width;
    c.height = height;
}

std::vector<double> camera_get_view_mat(Camera camera) { return get(camera, "camera_get_view_mat").view; }
std::vector<double> camera_get_proj_mat(Camera camera) { return get(camera, "camera_get_proj_mat").projection; }
double camera_get_view_width(Camera camera) { return get(camera, "camera_get_view_width").width; }
double camera_get_view_height(Camera camera) { return get(camera, "camera_get_view_height").height; }

void camera_apply(Camera camera) {
    const CameraRecord& c = get(camera, "camera_apply");
    // One matrix set is enough to leave the 2D default, and the other is then applied as it
    // stands, an identity if never set.
    if (c.has_view || c.has_projection) {
        matrix_set(matrix_view, c.view);
        matrix_set(matrix_projection, c.projection);
        return;
    }
    double w = c.width, h = c.height;
    // One side that is not positive discards both and takes the target's size.
    if (w <= 0 || h <= 0) {
        const detail::RenderTarget target = detail::current_render_target();
        w = target.width;
        h = target.height;
    }
    // A size of 640 by 360 centres the view on (320, 180). With the eye at z -16000, the depth
    // range 1 to 32000 covers z from -15999 to 16000.
    matrix_set(matrix_view, matrix_build_lookat(w / 2, h / 2, -16000.0, w / 2, h / 2, 0.0, 0.0, 1.0, 0.0));
    matrix_set(matrix_projection, matrix_build_projection_ortho(w, h, 1.0, 32000.0));
}

Camera view_camera(int index) { return registry().views[static_cast<std::size_t>(check_view(index, "view_camera"))]; }

void view_set_camera(int index, Camera camera) {
    // The handle is stored as given, without checking that the camera exists.
    registry().views[static_cast<std::size_t>(check_view(index, "view_set_camera"))] = camera;
}

} // namespace gm
