#include "qirno/scene/base_camera.hpp"

#include "qirno/core/exception.hpp"
#include "qirno/scene/camera_state.hpp"
#include "qirno/scene/scene_state.hpp"

#include "engine/audio/audio.hpp"
#include "engine/core/math.hpp"
#include "engine/core/matrix.hpp"
#include "engine/gpu/context.hpp"

using qirno::detail::scene_state;

namespace {

// The view's axes are its first three columns: right, up and forward.
QIRNO_Vec3 view_column(const std::vector<double>& view, int column) {
    return {view[column], view[4 + column], view[8 + column]};
}

// The point's position within the screen as -1 to 1 across (left to right)
// and 1 to -1 down (top to bottom), with the screen's size in pixels.
struct ScreenPoint {
    double across;
    double down;
};

ScreenPoint to_unit_screen(const QIRNO_Vec2& point, const QIRNO_IScreenRect* renderer) {
    double width, height, sx, sy;
    if (renderer != nullptr) {
        width = renderer->get_width();
        height = renderer->get_height();
        sx = point.X - renderer->get_x();
        sy = point.Y - renderer->get_y();
    } else {
        width = gm::window_get_width();
        height = gm::window_get_height();
        sx = point.X;
        sy = point.Y;
    }
    return {2.0 * (sx / width) - 1.0, 1.0 - 2.0 * (sy / height)};
}

} // namespace

QIRNO_BaseCamera::QIRNO_BaseCamera()
    : Raw(gm::camera_create()), AspectRatio(static_cast<double>(gm::window_get_width()) / gm::window_get_height()),
      Width(gm::window_get_width()), ViewProjectionMatrix(gm::matrix_build_identity()) {
    inherit_(ClassRecord_);
}

std::vector<double> QIRNO_BaseCamera::build_projection_() const {
    // Both perspective arguments are negated: the horizontal scale stays
    // and the vertical one flips, which is what draws the picture upright
    // on a surface whose row 0 is its top.
    if (Orthographic)
        return gm::matrix_build_projection_ortho(Width, -Width / AspectRatio, ZNear, ZFar);
    return gm::matrix_build_projection_perspective_fov(-Fov, -AspectRatio, ZNear, ZFar);
}

QIRNO_BaseCamera& QIRNO_BaseCamera::update_matrices() {
    gm::camera_set_view_mat(Raw, gm::matrix_build_lookat(Position.X, Position.Y, Position.Z, Target.X, Target.Y,
                                                         Target.Z, Up.X, Up.Y, Up.Z));
    gm::camera_set_proj_mat(Raw, build_projection_());
    ViewProjectionMatrix = gm::matrix_multiply(get_view_mat(), get_proj_mat());
    if (AudioListener)
        move_audio_listener_(Target.Sub(Position), Up);
    return *this;
}

QIRNO_BaseCamera& QIRNO_BaseCamera::update(double /*deltaTime*/) { return update_matrices(); }

std::vector<double> QIRNO_BaseCamera::get_view_mat() const { return gm::camera_get_view_mat(Raw); }
std::vector<double> QIRNO_BaseCamera::get_proj_mat() const { return gm::camera_get_proj_mat(Raw); }
QIRNO_Vec3 QIRNO_BaseCamera::get_right() const { return view_column(get_view_mat(), 0); }
QIRNO_Vec3 QIRNO_BaseCamera::get_up() const { return view_column(get_view_mat(), 1); }
QIRNO_Vec3 QIRNO_BaseCamera::get_forward() const { return view_column(get_view_mat(), 2); }

std::optional<QIRNO_Vec4> QIRNO_BaseCamera::world_to_screen(const QIRNO_Vec3& position,
                                                            std::optional<double> screenWidth,
                                                            std::optional<double> screenHeight) const {
    const double width = screenWidth.has_value() ? *screenWidth : gm::window_get_width();
    const double height = screenHeight.has_value() ? *screenHeight : gm::window_get_height();
    QIRNO_Vec4 v = QIRNO_Vec4(position.X, position.Y, position.Z, 1.0).Transform(ViewProjectionMatrix);
    // nearer than the near plane, or behind the eye
    if (v.Z < 0.0)
        return std::nullopt;
    v = v.Scale(1.0 / v.W);
    // The projection's flipped vertical scale puts a point above the line of
    // sight at a negative projected Y, which the picture shows above the
    // centre: Y grows with the projected Y.
    v.X = (v.X * 0.5 + 0.5) * width;
    v.Y = (v.Y * 0.5 + 0.5) * height;
    return v;
}

QIRNO_Vec3 QIRNO_BaseCamera::screen_point_to_vec3(const QIRNO_Vec2& point, const QIRNO_IScreenRect* renderer) const {
    const QIRNO_Vec3 forward = get_forward();
    // an orthographic camera's rays are parallel; only their origin moves
    if (Orthographic)
        return forward.Normalize();
    const double t = gm::dtan(Fov * 0.5);
    const QIRNO_Vec3 up = get_up().Scale(t);
    const QIRNO_Vec3 right = get_right().Scale(t * AspectRatio);
    const ScreenPoint s = to_unit_screen(point, renderer);
    return forward.Add(up.Scale(s.down)).Add(right.Scale(s.across)).Normalize();
}

QIRNO_Vec3 QIRNO_BaseCamera::screen_point_to_origin(const QIRNO_Vec2& point, const QIRNO_IScreenRect* renderer) const {
    if (!Orthographic)
        return Position;
    const ScreenPoint s = to_unit_screen(point, renderer);
    const double halfWidth = Width * 0.5;
    const double halfHeight = halfWidth / AspectRatio;
    return Position.Add(get_right().Scale(s.across * halfWidth)).Add(get_up().Scale(s.down * halfHeight));
}

QIRNO_BaseCamera& QIRNO_BaseCamera::apply() {
    std::shared_ptr<QIRNO_BaseCamera> self = weak_from_this().lock();
    if (self == nullptr)
        throw QIRNO_Exception("QIRNO_BaseCamera.apply: the camera must be made with std::make_shared to be current");
    scene_state().qirnoCameraCurrent = std::move(self);
    gm::camera_apply(Raw);
    qirno_camera_set_position(Position);
    qirno_camera_set_zfar(ZFar);
    qirno_camera_set_exposure(Exposure);
    return *this;
}

void QIRNO_BaseCamera::destroy() {
    QIRNO_Class::destroy();
    gm::camera_destroy(Raw);
    std::shared_ptr<QIRNO_BaseCamera>& current = scene_state().qirnoCameraCurrent;
    if (current.get() == this)
        current.reset();
}

void QIRNO_BaseCamera::move_audio_listener_(const QIRNO_Vec3& facing, const QIRNO_Vec3& up) const {
    gm::audio_listener_position(Position.X, Position.Y, Position.Z);
    gm::audio_listener_orientation(facing.X, facing.Y, facing.Z, up.X, up.Y, up.Z);
}
