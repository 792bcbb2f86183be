#pragma once

// The camera the scene is drawn through, as everything without a camera at
// hand reads it: position, far clipping distance and exposure. A camera's
// apply writes all three; they stay until the next apply or set. The
// position getter returns the stored vector itself.

#include "qirno/math/vec3.hpp"

QIRNO_Vec3& qirno_camera_get_position();
void qirno_camera_set_position(const QIRNO_Vec3& position);
double qirno_camera_get_zfar();
void qirno_camera_set_zfar(double zfar);
double qirno_camera_get_exposure();
void qirno_camera_set_exposure(double exposure);
