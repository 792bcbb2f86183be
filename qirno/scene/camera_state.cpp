/*
 * Reads and writes the published camera values in the shared scene state. The position sits behind
 * a shared pointer, and the two setters differ in whether that pointer is the caller's or a new
 * one.
 */
#include "qirno/scene/camera_state.hpp"

#include "qirno/core/exception.hpp"
#include "qirno/scene/scene_state.hpp"

using qirno::detail::scene_state;

QIRNO_Vec3& qirno_camera_get_position() { return *scene_state().qirnoCameraPosition; }
const std::shared_ptr<QIRNO_Vec3>& qirno_camera_get_position_shared() { return scene_state().qirnoCameraPosition; }
void qirno_camera_set_position(std::shared_ptr<QIRNO_Vec3> position) {
    // The getter dereferences the stored pointer without a check, so null has to stop here, before
    // the old one is replaced.
    if (position == nullptr)
        throw QIRNO_Exception("qirno_camera_set_position: the position is undefined!");
    scene_state().qirnoCameraPosition = std::move(position);
}
void qirno_camera_set_position(const QIRNO_Vec3& position) {
    scene_state().qirnoCameraPosition = std::make_shared<QIRNO_Vec3>(position);
}
double qirno_camera_get_zfar() { return scene_state().qirnoZFar; }
void qirno_camera_set_zfar(double zfar) { scene_state().qirnoZFar = zfar; }
double qirno_camera_get_exposure() { return scene_state().qirnoCameraExposure; }
void qirno_camera_set_exposure(double exposure) { scene_state().qirnoCameraExposure = exposure; }

namespace qirno::detail {

const std::shared_ptr<QIRNO_BaseCamera>& qirno_camera_current() { return scene_state().qirnoCameraCurrent; }

} // namespace qirno::detail
