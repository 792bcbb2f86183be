#pragma once

// The camera a game object drives every frame: first person at a followed
// instance, or orbiting a target point at a distance, turned by three angles
// and optionally by the mouse.

#include "qirno/scene/base_camera.hpp"

#include "engine/game/object.hpp"

#include <functional>
#include <optional>

// Its orientation is three angles in degrees: Direction turns about the
// world Z axis (0 looks along +X, 90 along -Y), DirectionUp pitches (positive
// looks up) and Roll turns about the line of sight. Up is output only;
// Target is written by update (the point ahead of the eye in first person,
// the orbited point otherwise).
class QIRNO_Camera : public QIRNO_BaseCamera {
public:
    static constexpr const char* ClassName_ = "QIRNO_Camera";
    static constexpr QIRNO_ClassRecord ClassRecord_{ClassName_, &QIRNO_BaseCamera::ClassRecord_};

    // Receives the computed eye and returns the eye to use.
    using PositionHandler = std::function<QIRNO_Vec3(const QIRNO_Vec3& position)>;
    // Called as curve(0, 1, fraction); returns the fraction to use.
    using Curve = std::function<double(double from, double to, double fraction)>;

    // First person at the origin looking along +X with Z up.
    QIRNO_Camera();

    // Switched only through set_mouselook.
    bool MouseLook = false;
    // Degrees of turn per pixel of mouse movement, both axes.
    double MouseSensitivity = 1.0;
    // The instance whose x, y and variable z the camera follows; none when
    // empty.
    std::optional<gm::InstanceId> FollowObject;
    // Shapes the orbit smoothing; none when empty.
    Curve FollowCurve;
    // Orbit smoothing: the fraction of the remaining way to the followed
    // point covered in one frame of nominal length; 1 or more jumps.
    double FollowFactor = 1.0;
    // Offset of the followed point from the instance, turned with Direction:
    // X along the horizontal right axis, Y along the horizontal line of
    // sight, Z up.
    QIRNO_Vec3 Offset{0.0, 0.0, 0.0};
    double Direction = 0.0;
    double DirectionUp = 0.0;
    // Limits of DirectionUp applied by update, the lower first; none when
    // empty.
    std::optional<double> DirectionUpMin = -89.0;
    std::optional<double> DirectionUpMax = 89.0;
    double Roll = 0.0;
    // Distance of the eye from Target in orbit mode; 0 or less is first
    // person.
    double Zoom = 0.0;

    // The orientation from the angles, the engine camera's matrices,
    // ViewProjectionMatrix, the audio listener and Up.
    QIRNO_Camera& update_matrices() override;
    // Turns mouse look on (keeping the first lock point when it is on
    // already) or off.
    QIRNO_Camera& set_mouselook(bool enable);
    // Mouse look, pitch limits, following, orbiting, then update_matrices.
    // deltaTime is in microseconds; only the orbit smoothing reads it.
    QIRNO_Camera& update(double deltaTime) override;
    QIRNO_Camera& update(double deltaTime, const PositionHandler& positionHandler);

    // The window position the mouse is held at while mouse look is on.
    const std::optional<QIRNO_Vec2>& mouse_lock_at() const { return mouseLockAt_; }

private:
    std::optional<QIRNO_Vec2> mouseLockAt_;
    std::optional<gm::InstanceId> followObjectLast_;
};
