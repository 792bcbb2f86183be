#include "qirno/scene/camera.hpp"

#include "qirno/core/compare.hpp"
#include "qirno/math/quaternion.hpp"

#include "engine/core/math.hpp"
#include "engine/core/matrix.hpp"
#include "engine/game/instance.hpp"
#include "engine/gpu/context.hpp"

namespace {

// Rotates the three axes by the rotation about `axis` by `angle` degrees.
void rotate_axes(const QIRNO_Vec3& axis, double angle, QIRNO_Vec3& f, QIRNO_Vec3& s, QIRNO_Vec3& v) {
    QIRNO_Quaternion q;
    q.FromAxisAngle(axis, angle);
    f = q.Rotate(f);
    s = q.Rotate(s);
    v = q.Rotate(v);
}

// Where a followed instance stands: its x, y and its variable z.
QIRNO_Vec3 instance_point(gm::InstanceId id) {
    const gm::Object* object = gm::instance_find(id);
    return {object->x, object->y, gm::variable_instance_get(id, "z").as_real()};
}

} // namespace

QIRNO_Camera::QIRNO_Camera() { inherit_(ClassRecord_); }

QIRNO_Camera& QIRNO_Camera::update_matrices() {
    QIRNO_Vec3 f(1.0, 0.0, 0.0), s(0.0, 1.0, 0.0), v(0.0, 0.0, 1.0);
    // turn, then pitch about the turned side axis, then roll about the line
    // of sight, each about the axis as the previous steps left it
    rotate_axes(v, Direction, f, s, v);
    rotate_axes(s, DirectionUp, f, s, v);
    rotate_axes(f, Roll, f, s, v);

    const QIRNO_Vec3 look = Position.Add(f);
    gm::camera_set_view_mat(
        Raw, gm::matrix_build_lookat(Position.X, Position.Y, Position.Z, look.X, look.Y, look.Z, v.X, v.Y, v.Z));
    gm::camera_set_proj_mat(Raw, build_projection_());
    ViewProjectionMatrix = gm::matrix_multiply(get_view_mat(), get_proj_mat());
    if (AudioListener)
        move_audio_listener_(Target.Sub(Position), v);
    Up = v;
    return *this;
}

QIRNO_Camera& QIRNO_Camera::set_mouselook(bool enable) {
    if (enable) {
        if (!mouseLockAt_.has_value())
            mouseLockAt_ = QIRNO_Vec2(gm::window_mouse_get_x(), gm::window_mouse_get_y());
    } else {
        mouseLockAt_.reset();
    }
    MouseLook = enable;
    return *this;
}

QIRNO_Camera& QIRNO_Camera::update(double deltaTime) { return update(deltaTime, PositionHandler()); }

QIRNO_Camera& QIRNO_Camera::update(double deltaTime, const PositionHandler& positionHandler) {
    // mouse look without a lock point (MouseLook set by hand) turns nothing
    if (MouseLook && mouseLockAt_.has_value()) {
        const double mouseX = gm::window_mouse_get_x();
        const double mouseY = gm::window_mouse_get_y();
        Direction += (mouseLockAt_->X - mouseX) * MouseSensitivity;
        DirectionUp += (mouseLockAt_->Y - mouseY) * MouseSensitivity;
        gm::window_mouse_set(mouseLockAt_->X, mouseLockAt_->Y);
    }

    if (DirectionUpMin.has_value())
        DirectionUp = gm::max(DirectionUp, *DirectionUpMin);
    if (DirectionUpMax.has_value())
        DirectionUp = gm::min(DirectionUp, *DirectionUpMax);

    const double d = Direction;
    const double u = DirectionUp;
    const double sinD = gm::dsin(d), cosD = gm::dcos(d);
    // X along the horizontal side axis (sin D, cos D, 0), Y along the
    // horizontal line of sight (cos D, -sin D, 0)
    const QIRNO_Vec3 offset(Offset.X * sinD + Offset.Y * cosD, Offset.X * cosD - Offset.Y * sinD, Offset.Z);
    const bool following = FollowObject.has_value() && gm::instance_exists(*FollowObject);

    if (gm::real_le(Zoom, 0.0)) {
        if (following) {
            const QIRNO_Vec3 point = instance_point(*FollowObject);
            Position.X = point.X + offset.X;
            Position.Y = point.Y + offset.Y;
            Position.Z = point.Z + offset.Z;
        }
        Target = Position.Add(QIRNO_Vec3(cosD, -sinD, gm::dtan(u)));
    } else {
        if (following) {
            const QIRNO_Vec3 goal = instance_point(*FollowObject).Add(offset);
            const bool sameAsLast =
                followObjectLast_.has_value() &&
                gm::real_eq(static_cast<double>(*followObjectLast_), static_cast<double>(*FollowObject));
            if (sameAsLast && gm::real_lt(FollowFactor, 1.0)) {
                // a frame longer than the smoothing covers lands on the goal
                // rather than past it
                double keep = gm::clamp(1.0 - qirno_lerp_delta_time(0.0, 1.0, FollowFactor, deltaTime), 0.0, 1.0);
                if (FollowCurve)
                    keep = FollowCurve(0.0, 1.0, keep);
                Target = goal.Lerp(Target, keep);
            } else {
                Target = goal;
            }
        }
        const double l = gm::dcos(u) * Zoom;
        Position = Target.Add(QIRNO_Vec3(-cosD * l, sinD * l, -gm::dsin(u) * Zoom));
    }

    if (positionHandler)
        Position = positionHandler(Position);
    update_matrices();
    followObjectLast_ = FollowObject;
    return *this;
}
