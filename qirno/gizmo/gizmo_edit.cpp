/*
 * Turns mouse input into changes of the selected instances. Between drags, the idle step centres
 * the gizmo and records each instance's offset, rotation and scale; during a drag, the edit step
 * updates Position, rotateBy_ or scaleBy_ according to EditType, and the apply step rebuilds every
 * instance from its record and those three values. Because the records stay fixed while the drag
 * lasts, rounding and snapping do not build up from frame to frame. An idle step therefore has to
 * come before a drag, and another one after it clears the drag state.
 */
#include "qirno/gizmo/gizmo.hpp"

#include "qirno/math/quaternion.hpp"
#include "qirno/math/vec4.hpp"
#include "qirno/render/renderer_current.hpp"
#include "qirno/scene/base_camera.hpp"
#include "qirno/scene/camera_state.hpp"

#include "engine/core/math.hpp"
#include "engine/core/matrix.hpp"
#include "engine/game/input.hpp"
#include "engine/gpu/context.hpp"

#include <cmath>

namespace {

// Below this a captured scale component counts as none: an offset along its
// axis is not scaled, rather than thrown far away by dividing by it.
constexpr double scale_floor = 0.0001;

// An index other than 0 or 1 gives Z, so callers keep to 0, 1 and 2.
double component(const QIRNO_Vec3& v, int axis) { return axis == 0 ? v.X : axis == 1 ? v.Y : v.Z; }

double& component(QIRNO_Vec3& v, int axis) { return axis == 0 ? v.X : axis == 1 ? v.Y : v.Z; }

// Along an axis a: the sum over the components i of d(i) * |a(i)| * a(i),
// the signed motion along a world axis.
double measure(const QIRNO_Vec3& d, const QIRNO_Vec3& a) { return d.Mul(a.Abs()).Dot(a); }

} // namespace

std::optional<QIRNO_Vec3> QIRNO_Gizmo::intersect_ray_plane(const QIRNO_Vec3& origin, const QIRNO_Vec3& direction,
                                                           const QIRNO_Vec3& point, const QIRNO_Vec3& normal) {
    const double d = direction.Dot(normal);
    if (gm::real_eq(d, 0.0))
        return std::nullopt;
    // The length of the normal cancels out, and t counts in lengths of the direction. From (0, 0,
    // 10) along (0, 0, -2) to the plane Z = 0, d is -2 and t is -10 / -2 = 5, which lands on the
    // origin.
    const double t = -(origin.Sub(point).Dot(normal)) / d;
    return origin.Add(direction.Scale(t));
}

std::size_t QIRNO_Gizmo::drop_destroyed_and_center_() {
    // walking from the end keeps the indices still to visit valid
    std::size_t count = Selected.size();
    double sumX = 0.0, sumY = 0.0, sumZ = 0.0;
    for (std::size_t i = count; i-- > 0;) {
        const Instance instance = Selected[i];
        if (!InstanceExists(instance)) {
            // Takes the record out along with the instance, so the later indices of both lists
            // still match.
            erase_entry_(i);
            --count;
            continue;
        }
        sumX += GetInstancePositionX(instance);
        sumY += GetInstancePositionY(instance);
        sumZ += GetInstancePositionZ(instance);
    }
    // With nothing left there is no mean to take, so Position stays where it was.
    if (count > 0) {
        const double n = static_cast<double>(count);
        Position.Set(sumX / n, sumY / n, sumZ / n);
    }
    return count;
}

QIRNO_Gizmo& QIRNO_Gizmo::update_position() {
    const std::size_t count = drop_destroyed_and_center_();
    if (count > 0) {
        if (EditSpace == QIRNO_EEditSpace::Local) {
            const Instance last = Selected[count - 1];
            // These are the instance's own angles without its global matrix, unlike in the idle
            // step. The offsets in the records are not refreshed here either; the next idle step
            // does that.
            Rotation.Set(GetInstanceRotationX(last), GetInstanceRotationY(last), GetInstanceRotationZ(last));
        } else {
            Rotation.Set(0.0, 0.0, 0.0);
        }
    }
    return *this;
}

QIRNO_Gizmo::FrameInput QIRNO_Gizmo::read_frame_input() const {
    FrameInput input;
    input.Camera = qirno::detail::qirno_camera_current();
    input.Renderer = qirno::detail::qirno_renderer_current_rect();
    input.Mouse = QIRNO_Vec2(gm::window_mouse_get_x(), gm::window_mouse_get_y());
    input.Cursor = gm::window_get_cursor();
    input.DragHeld = gm::mouse_check_button(ButtonDrag);
    // The has_value test comes first because a switched-off key has no code to read.
    input.NextEditTypePressed = KeyNextEditType.has_value() && gm::keyboard_check_pressed(*KeyNextEditType);
    input.NextEditSpacePressed = KeyNextEditSpace.has_value() && gm::keyboard_check_pressed(*KeyNextEditSpace);
    input.CancelPressed = gm::keyboard_check_pressed(KeyCancel);
    input.EditFaster = gm::keyboard_check(KeyEditFaster);
    input.EditSlower = gm::keyboard_check(KeyEditSlower);
    input.IgnoreSnap = gm::keyboard_check(KeyIgnoreSnap);
    return input;
}

QIRNO_Gizmo& QIRNO_Gizmo::update(double /*deltaTime*/) { return step(read_frame_input()); }

QIRNO_Gizmo& QIRNO_Gizmo::step(const FrameInput& input) {
    if (input.Camera == nullptr)
        return *this;
    // Releasing the button is what ends a drag: the next step goes to the idle branch, which
    // clears the flag. Without a camera neither branch runs, so a drag under way stays pending.
    if (IsEditing && input.DragHeld)
        edit_step_(input);
    else
        idle_step_(input);
    return *this;
}

void QIRNO_Gizmo::idle_step_(const FrameInput& input) {
    // The cycle keys are read only here, so type and space cannot change through them in the
    // middle of a drag. From Scale, 2 + 1 reaches Count and wraps to 0.
    if (input.NextEditTypePressed) {
        EditType += 1;
        if (EditType >= QIRNO_EEditType::Count)
            EditType = 0;
    }
    if (input.NextEditSpacePressed) {
        EditSpace += 1;
        if (EditSpace >= QIRNO_EEditSpace::Count)
            EditSpace = 0;
    }

    const std::size_t count = drop_destroyed_and_center_();
    if (count > 0) {
        if (EditSpace == QIRNO_EEditSpace::Local) {
            const Instance last = Selected[count - 1];
            // The instance's own rotation is applied first and its global matrix second, which
            // gives its orientation in world space even when its angles are relative to a parent.
            const QIRNO_Matrix world =
                QIRNO_Matrix().RotateEuler(get_instance_rotation_vec3(last)).Mul(GetInstanceGlobalMatrix(last));
            Rotation.FromArray(world.ToEuler());
        } else {
            Rotation.Set(0.0, 0.0, 0.0);
        }
    }

    instanceData_.resize(Selected.size());
    for (std::size_t i = count; i-- > 0;) {
        const Instance instance = Selected[i];
        InstanceData& record = instanceData_[i];
        // Position must already be the new mean here, since the apply step adds this offset back
        // to Position.
        record.Offset = get_instance_position_vec3(instance).Sub(Position);
        record.Rotation = get_instance_rotation_vec3(instance);
        record.Scale = get_instance_scale_vec3(instance);
    }

    // From here on the drag state is emptied. The edit step and the type steps recognise the first
    // frame of a drag by these empty values, so one left set would carry the old grab point into
    // the next drag.
    IsEditing = false;
    mouseOffset_.reset();
    mouseLockAt_.reset();
    positionBackup_.reset();
    // Only a drag stores a cursor, so ordinary idle frames leave the window's cursor alone.
    if (cursorBackup_.has_value()) {
        gm::window_set_cursor(*cursorBackup_);
        cursorBackup_.reset();
    }
    scaleBy_ = QIRNO_Vec3(0.0);
    rotateBy_ = QIRNO_Vec3(0.0);
}

void QIRNO_Gizmo::edit_step_(const FrameInput& input) {
    // An empty lock marks the drag's first frame; the cursor is kept once, not overwritten with
    // whatever shape it has later in the drag.
    if (!mouseLockAt_.has_value()) {
        mouseLockAt_ = input.Mouse;
        cursorBackup_ = input.Cursor;
    }

    // No step of a drag writes Rotation, so these axes stay the same until it ends. They are unit
    // length and at right angles, so the second matrix, the transpose of the first, is its
    // inverse: the first takes gizmo coordinates to world space, the second takes them back.
    QIRNO_Quaternion rotation;
    rotation.FromEuler(Rotation.X, Rotation.Y, Rotation.Z);
    const QIRNO_Vec3 x = rotation.Rotate(QIRNO_Vec3(1.0, 0.0, 0.0));
    const QIRNO_Vec3 y = rotation.Rotate(QIRNO_Vec3(0.0, 1.0, 0.0));
    const QIRNO_Vec3 z = rotation.Rotate(QIRNO_Vec3(0.0, 0.0, 1.0));
    const Frame frame{input,
                      x,
                      y,
                      z,
                      {x.X, x.Y, x.Z, 0.0, y.X, y.Y, y.Z, 0.0, z.X, z.Y, z.Z, 0.0, 0.0, 0.0, 0.0, 1.0},
                      {x.X, y.X, z.X, 0.0, x.Y, y.Y, z.Y, 0.0, x.Z, y.Z, z.Z, 0.0, 0.0, 0.0, 0.0, 1.0}};

    switch (EditType) {
    case QIRNO_EEditType::Position: move_step_(frame); break;
    case QIRNO_EEditType::Rotation: rotate_step_(frame); break;
    case QIRNO_EEditType::Scale: scale_step_(frame); break;
    default: break;
    }

    // Comes after the type's step, so that the turn and scale it has just computed are discarded,
    // and before the apply step, which then writes the recorded rotation and scale back. With
    // IsEditing cleared, the next step is idle even if the button is still held.
    if (input.CancelPressed) {
        if (positionBackup_.has_value())
            positionBackup_->Copy(Position);
        rotateBy_.Set(0.0, 0.0, 0.0);
        scaleBy_.Set(0.0, 0.0, 0.0);
        IsEditing = false;
    }

    apply_step_(frame);
}

std::optional<QIRNO_Vec3> QIRNO_Gizmo::mouse_hit_(const Frame& frame, const QIRNO_Vec3& point,
                                                  const QIRNO_Vec3& normal) const {
    const QIRNO_BaseCamera& camera = *frame.input.Camera;
    // The ray starts at the camera's position and passes through the mouse's point on the screen.
    // The result is empty when it runs parallel to the plane, and callers have to handle that.
    const QIRNO_Vec3 direction = camera.screen_point_to_vec3(frame.input.Mouse, frame.input.Renderer);
    return intersect_ray_plane(camera.Position, direction, point, normal);
}

std::optional<QIRNO_Vec3> QIRNO_Gizmo::drag_plane_normal_(const Frame& frame) const {
    // a tie takes the later axis of the pair
    const QIRNO_Vec3 f = frame.input.Camera->get_forward();
    // The sign is dropped because a plane serves equally well from either side. A plane seen
    // nearly edge-on would turn a small mouse motion into a huge one, hence the choice. With X
    // grabbed and a forward of (0, 0.8, -0.6), fy = 0.8 beats fz = 0.6, so the normal is the Y
    // axis.
    const double fx = std::fabs(frame.axisX.Dot(f));
    const double fy = std::fabs(frame.axisY.Dot(f));
    const double fz = std::fabs(frame.axisZ.Dot(f));
    switch (EditAxis) {
    case QIRNO_EEditAxis::X: return gm::real_gt(fy, fz) ? frame.axisY : frame.axisZ;
    case QIRNO_EEditAxis::Y: return gm::real_gt(fx, fz) ? frame.axisX : frame.axisZ;
    case QIRNO_EEditAxis::Z: return gm::real_gt(fx, fy) ? frame.axisX : frame.axisY;
    case QIRNO_EEditAxis::All: return f;
    default: return std::nullopt;
    }
}

void QIRNO_Gizmo::move_step_(const Frame& frame) {
    // Kept from the first frame on: the drag plane passes through this point and single-axis moves
    // are added to it, so neither shifts as Position changes.
    if (!positionBackup_.has_value())
        positionBackup_ = Position.Clone();

    // no handle, or two axes at once: no plane to drag in
    const std::optional<QIRNO_Vec3> normal = drag_plane_normal_(frame);
    if (!normal.has_value())
        return;
    const int axis = EditAxis == QIRNO_EEditAxis::X   ? 0
                     : EditAxis == QIRNO_EEditAxis::Y ? 1
                     : EditAxis == QIRNO_EEditAxis::Z ? 2
                                                      : -1;

    const std::optional<QIRNO_Vec3> hit = mouse_hit_(frame, *positionBackup_, *normal);
    if (!hit.has_value())
        return;
    const bool snap = EnableGridSnap && !frame.input.IgnoreSnap;

    if (axis >= 0) {
        // For a single axis this holds the first hit itself; in the centre branch below it holds
        // the distance from the hit to Position.
        if (!mouseOffset_.has_value())
            mouseOffset_ = *hit;
        const QIRNO_Vec3 d = hit->Sub(*mouseOffset_);
        const QIRNO_Vec3& a = frame.axis(axis);
        const double g = component(GridSize, axis);
        // Keeps only the motion along the axis: a mouse motion of (3, 2, 0) on the X axis gives
        // (3, 0, 0).
        QIRNO_Vec3 move = a.Scale(d.Dot(a));
        // In Local space the distance travelled is snapped, not the coordinates, because the axis
        // may run askew to the world grid. With a step of 0.5, a length of 2.6 becomes round(5.2)
        // * 0.5 = 2.5. A length of zero is left out, as it has no direction to normalise.
        if (snap && EditSpace == QIRNO_EEditSpace::Local && gm::real_ne(g, 0.0)) {
            double length = move.Length();
            if (gm::real_gt(length, 0.0)) {
                length = gm::round(length / g) * g;
                move = move.Normalize().Scale(length);
            }
        }
        Position = positionBackup_->Add(move);
    } else {
        // Adding this difference back keeps the gizmo from jumping its centre to the mouse on the
        // first frame.
        if (!mouseOffset_.has_value())
            mouseOffset_ = Position.Sub(*hit);
        Position = hit->Add(*mouseOffset_);
    }

    // Snaps world coordinates, including those not dragged. From (0.3, 0, 0.4) with steps of 1, a
    // drag of 1.6 along X gives (1.9, 0, 0.4) and then (2, 0, 0).
    if (snap && (EditSpace == QIRNO_EEditSpace::Global || EditAxis == QIRNO_EEditAxis::All))
        for (int c = 0; c < 3; ++c) {
            const double g = component(GridSize, c);
            if (gm::real_ne(g, 0.0))
                component(Position, c) = gm::round(component(Position, c) / g) * g;
        }
}

void QIRNO_Gizmo::rotate_step_(const Frame& frame) {
    // The mouse is measured in the plane at right angles to the grabbed axis. Other values of
    // EditAxis fall back to Z here, but the switch below stores no angle for them.
    const QIRNO_Vec3& normal = EditAxis == QIRNO_EEditAxis::X   ? frame.axisX
                               : EditAxis == QIRNO_EEditAxis::Y ? frame.axisY
                                                                : frame.axisZ;
    const std::optional<QIRNO_Vec3> hit = mouse_hit_(frame, Position, normal);
    if (!hit.has_value())
        return;
    if (!mouseOffset_.has_value())
        mouseOffset_ = *hit;
    const QIRNO_Vec3 start = mouseOffset_->Sub(Position);
    const QIRNO_Vec3 current = hit->Sub(Position);
    // the current vector first: with the axis-angle rotation negating its
    // angle, the selection turns the way the mouse went round the centre
    const double angle = gm::darctan2(current.Cross(start).Dot(normal), start.Dot(current));
    switch (EditAxis) {
    case QIRNO_EEditAxis::X: rotateBy_.X = angle; break;
    case QIRNO_EEditAxis::Y: rotateBy_.Y = angle; break;
    case QIRNO_EEditAxis::Z: rotateBy_.Z = angle; break;
    default: break;
    }
}

void QIRNO_Gizmo::scale_step_(const Frame& frame) {
    // no handle, or two axes at once: no plane to measure in
    const std::optional<QIRNO_Vec3> normal = drag_plane_normal_(frame);
    if (!normal.has_value())
        return;

    const std::optional<QIRNO_Vec3> hit = mouse_hit_(frame, Position, *normal);
    // Unlike the other two types, scaling adds up the motion since the previous frame, so pressing
    // a speed key affects only what follows and not what has already been gained. The first frame
    // has no previous hit and changes nothing.
    if (hit.has_value() && mouseOffset_.has_value()) {
        // Faster wins when both keys are held. A motion of 0.2 along a world axis then adds 1.0 to
        // the scale.
        const double factor = frame.input.EditFaster ? 5.0 : frame.input.EditSlower ? 0.1 : 1.0;
        const QIRNO_Vec3 d = hit->Sub(*mouseOffset_).Scale(factor);
        if (EditAxis == QIRNO_EEditAxis::All) {
            const double mx = measure(d, frame.axisX);
            const double my = measure(d, frame.axisY);
            // The stronger of the two motions is used with its sign, and all three axes receive
            // the same amount.
            const double s = gm::real_gt(std::fabs(mx), std::fabs(my)) ? mx : my;
            scaleBy_.X += s;
            scaleBy_.Y += s;
            scaleBy_.Z += s;
        } else {
            if ((EditAxis & QIRNO_EEditAxis::X) != 0)
                scaleBy_.X += measure(d, frame.axisX);
            if ((EditAxis & QIRNO_EEditAxis::Y) != 0)
                scaleBy_.Y += measure(d, frame.axisY);
            if ((EditAxis & QIRNO_EEditAxis::Z) != 0)
                scaleBy_.Z += measure(d, frame.axisZ);
        }
    }
    // An empty hit is stored as well, so the first hit after a miss only sets a new starting point
    // instead of adding the whole gap at once.
    mouseOffset_ = hit;
}

void QIRNO_Gizmo::apply_step_(const Frame& frame) {
    // Instances may vanish during a drag, so existence is checked again; walking backwards lets an
    // entry be erased without skipping another.
    for (std::size_t i = Selected.size(); i-- > 0;) {
        const Instance instance = Selected[i];
        if (!InstanceExists(instance)) {
            erase_entry_(i);
            continue;
        }
        // Makes sure a record exists at this index before it is read.
        if (i >= instanceData_.size())
            instanceData_.resize(i + 1);
        const InstanceData record = instanceData_[i];
        QIRNO_Vec3 offset = record.Offset;

        QIRNO_Quaternion own;
        // This is the rotation the instance has now, not the recorded one; its axes are used below
        // only to share out the scale change.
        const double rx = GetInstanceRotationX(instance);
        const double ry = GetInstanceRotationY(instance);
        const double rz = GetInstanceRotationZ(instance);
        own.FromEuler(rx, ry, rz);
        const QIRNO_Vec3 right = own.Rotate(QIRNO_Vec3(1.0, 0.0, 0.0));
        const QIRNO_Vec3 forward = own.Rotate(QIRNO_Vec3(0.0, 1.0, 0.0));
        const QIRNO_Vec3 up = own.Rotate(QIRNO_Vec3(0.0, 0.0, 1.0));

        const QIRNO_Matrix global = GetInstanceGlobalMatrix(instance);
        const QIRNO_Matrix globalInverse = global.Inverse();

        // the snap floors, so a small turn backwards is a whole step
        QIRNO_Vec3 angles = rotateBy_;
        // With an AngleSnap of 15, a turn of 29 gives 15 and one of -1 gives -15. Only the copy is
        // snapped; rotateBy_ keeps the exact angle.
        if (EnableAngleSnap && gm::real_ne(AngleSnap, 0.0) && !frame.input.IgnoreSnap)
            for (int k = 0; k < 3; ++k) component(angles, k) = gm::floor(component(angles, k) / AngleSnap) * AngleSnap;

        // the gizmo's axes in the instance's parent space
        std::array<QIRNO_Vec3, 3> local;
        for (int k = 0; k < 3; ++k) {
            const QIRNO_Vec3& a = frame.axis(k);
            // The w of 0 makes this a direction, so the translation in the matrix has no effect.
            const QIRNO_Vec4 v = QIRNO_Vec4(a.X, a.Y, a.Z, 0.0).Transform(globalInverse.Raw);
            local[static_cast<std::size_t>(k)] = QIRNO_Vec3(v.X, v.Y, v.Z);
        }

        // The offset lives in world space and turns about the gizmo's own
        // axis; the instance's rotation lives in its parent's space and
        // turns about that axis taken there, as a unit axis so that a scaled
        // global matrix changes neither the angle nor the shape.
        QIRNO_Matrix rotation = QIRNO_Matrix().RotateEuler(record.Rotation);
        for (int k = 0; k < 3; ++k) {
            const double angle = component(angles, k);
            if (gm::real_eq(angle, 0.0))
                continue;
            QIRNO_Quaternion turnOffset;
            turnOffset.FromAxisAngle(frame.axis(k), angle);
            offset = turnOffset.Rotate(offset);
            QIRNO_Quaternion turnInstance;
            turnInstance.FromAxisAngle(local[static_cast<std::size_t>(k)].Normalize(), angle);
            rotation = rotation.RotateQuat(turnInstance);
        }
        // Written even when nothing turned, which is how a cancelled rotation is put back. The
        // angles may differ from the recorded ones while describing the same rotation.
        const std::vector<double> euler = rotation.ToEuler();
        SetInstanceRotationX(instance, euler[0]);
        SetInstanceRotationY(instance, euler[1]);
        SetInstanceRotationZ(instance, euler[2]);

        QIRNO_Vec3 scale = record.Scale;
        const QIRNO_Vec3 captured = record.Scale;
        for (int k = 0; k < 3; ++k) {
            const double delta = component(scaleBy_, k);
            const QIRNO_Vec3& a = local[static_cast<std::size_t>(k)];
            // Each of the instance's own axes takes a share according to how closely it lines up
            // with the gizmo's axis, whichever way it points. With an identity global matrix and
            // an instance turned 90 degrees about Z from the gizmo, a change of 1 on X goes
            // entirely to scale.Y.
            scale.X += delta * std::fabs(a.Dot(right));
            scale.Y += delta * std::fabs(a.Dot(forward));
            scale.Z += delta * std::fabs(a.Dot(up));
        }

        // The offset stretches along the gizmo's axes by (c + delta) / c for
        // the captured scale c of the same letter. No change leaves it as it
        // is, and a captured scale of about 0 cannot say how far to stretch:
        // that axis keeps its offset too (dividing by it would throw the
        // instance far away, and a mirrored, negative scale keeps its sign).
        const auto p = gm::matrix_transform_vertex(frame.axisMatrixInverse, offset.X, offset.Y, offset.Z);
        std::array<double, 3> factor{1.0, 1.0, 1.0};
        for (int k = 0; k < 3; ++k) {
            const double c = component(captured, k);
            const double delta = component(scaleBy_, k);
            if (gm::real_ne(delta, 0.0) && std::fabs(c) >= scale_floor)
                factor[static_cast<std::size_t>(k)] = (c + delta) / c;
        }
        const auto scaled = gm::matrix_transform_vertex(
            gm::matrix_build(0.0, 0.0, 0.0, 0.0, 0.0, 0.0, factor[0], factor[1], factor[2]), p[0], p[1], p[2]);
        const auto world = gm::matrix_transform_vertex(frame.axisMatrix, scaled[0], scaled[1], scaled[2]);

        set_instance_scale_vec3(instance, scale);
        // A move reaches the instances through Position alone, with their offsets unchanged.
        // Turning and scaling change only the offset, so a lone instance, whose offset is zero,
        // stays in place.
        SetInstancePositionX(instance, Position.X + world[0]);
        SetInstancePositionY(instance, Position.Y + world[1]);
        SetInstancePositionZ(instance, Position.Z + world[2]);
    }
}
