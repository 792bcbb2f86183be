#pragma once

// The camera the scene is drawn through, as everything without a camera at
// hand reads it: position, far clipping distance and exposure. A camera's
// apply writes all three; they stay until the next apply or set. The
// position is one vector object that every reader reads when it runs: set
// it as a shared_ptr and later changes to that vector are the published
// position, as are changes made through the getter.

#include "qirno/math/vec3.hpp"

#include <memory>

class QIRNO_BaseCamera;

// The stored vector itself; the reference holds until the next set.
QIRNO_Vec3& qirno_camera_get_position();
// The stored vector, to keep beyond the next set.
const std::shared_ptr<QIRNO_Vec3>& qirno_camera_get_position_shared();
// Stores the caller's vector itself (a null one is refused with
// QIRNO_Exception and the published position stays).
void qirno_camera_set_position(std::shared_ptr<QIRNO_Vec3> position);
// Stores a new vector with these components; a vector set before is left as
// its holders have it.
void qirno_camera_set_position(const QIRNO_Vec3& position);
double qirno_camera_get_zfar();
void qirno_camera_set_zfar(double zfar);
double qirno_camera_get_exposure();
void qirno_camera_set_exposure(double exposure);

namespace qirno::detail {

// The camera applied last, empty before any and once it is destroyed; the
// editor gizmo casts its mouse rays through it.
const std::shared_ptr<QIRNO_BaseCamera>& qirno_camera_current();

} // namespace qirno::detail
