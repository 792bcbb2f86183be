#pragma once

#include <span>
#include <vector>

#include "engine/core/handle.hpp"

namespace gm {

// A view and projection pair that camera_apply makes current.
using Camera = Handle<struct CameraTag>;

Camera camera_create();
// Destroying a camera that does not exist does nothing.
void camera_destroy(Camera camera);
bool camera_exists(Camera camera);
// 16 values in the engine's layout; another length is a gm::Error.
void camera_set_view_mat(Camera camera, std::span<const double> matrix);
void camera_set_proj_mat(Camera camera, std::span<const double> matrix);
void camera_set_view_size(Camera camera, double width, double height);
// New arrays; identities until set.
std::vector<double> camera_get_view_mat(Camera camera);
std::vector<double> camera_get_proj_mat(Camera camera);
double camera_get_view_width(Camera camera);
double camera_get_view_height(Camera camera);
// Makes the camera's view and projection current. A camera given neither
// gives a 2D view of (0, 0) to its view size, or to the current target's
// size when it has none.
void camera_apply(Camera camera);

// The camera of view `index` (0 to 7), none when not set.
Camera view_camera(int index);
void view_set_camera(int index, Camera camera);

} // namespace gm
