#pragma once

// A camera made of plain members: placement (eye, target, up) and lens
// (field of view or orthographic width, aspect ratio, clip distances). On
// request it rebuilds its engine camera's matrices from them; apply makes it
// the camera the scene is drawn through.

#include "qirno/core/class.hpp"
#include "qirno/math/vec2.hpp"
#include "qirno/math/vec3.hpp"
#include "qirno/math/vec4.hpp"
#include "qirno/scene/screen_rect.hpp"

#include "engine/gpu/camera.hpp"

#include <memory>
#include <optional>
#include <vector>

// Made with std::make_shared: apply stores the camera itself as the current
// one. The members are not validated; callers set them between updates, and
// the matrices, the conversions and the axis getters follow at the next
// update_matrices.
//
// Screen conventions: pixel (0, 0) is the top-left corner, y grows downwards,
// and a point above the line of sight shows above the centre of the picture.
// world_to_screen and screen_point_to_vec3 both follow the picture, so they
// are inverse to each other.
class QIRNO_BaseCamera : public QIRNO_Class, public std::enable_shared_from_this<QIRNO_BaseCamera> {
public:
    static constexpr const char* ClassName_ = "QIRNO_BaseCamera";
    static constexpr QIRNO_ClassRecord ClassRecord_{ClassName_, &QIRNO_Class::ClassRecord_};

    // A new engine camera; the aspect ratio and the orthographic width come
    // from the window's size now and do not follow it later.
    QIRNO_BaseCamera();

    // Owned by the camera; released by destroy.
    gm::Camera Raw;
    // Handed to the shaders by apply, unchanged.
    double Exposure = 1.0;
    // Eye, the world point looked at, and the up direction given to the
    // look-at; world units.
    QIRNO_Vec3 Position{0.0, 0.0, 0.0};
    QIRNO_Vec3 Target{1.0, 0.0, 0.0};
    QIRNO_Vec3 Up{0.0, 0.0, 1.0};
    // Vertical field of view of the perspective projection, degrees.
    double Fov = 60.0;
    // Width over height.
    double AspectRatio = 1.0;
    // Clip distances, world units; apply publishes ZFar.
    double ZNear = 0.1;
    double ZFar = 32768.0;
    bool Orthographic = false;
    // Width of the orthographic view volume, world units.
    double Width = 1.0;
    // Whether update_matrices moves the engine's audio listener.
    bool AudioListener = true;
    // View times projection (view first) as of the last update_matrices.
    std::vector<double> ViewProjectionMatrix;

    // Rebuilds the engine camera's view and projection, ViewProjectionMatrix
    // and the audio listener from the members.
    virtual QIRNO_BaseCamera& update_matrices();
    // update_matrices(); the delta time (microseconds) is not used.
    virtual QIRNO_BaseCamera& update(double deltaTime);

    // New arrays read back from the engine camera.
    virtual std::vector<double> get_view_mat() const;
    virtual std::vector<double> get_proj_mat() const;
    // The view's unit axes in world space, from the view matrix's columns.
    virtual QIRNO_Vec3 get_right() const;
    virtual QIRNO_Vec3 get_up() const;
    virtual QIRNO_Vec3 get_forward() const;

    // The world point in pixels of a screen of the given size (the window's
    // when a size is not given; 0 is used as given): X and Y in pixels from
    // the top-left corner, Z the projected depth, W 1. Nothing for a point
    // nearer than the near plane or behind the camera.
    virtual std::optional<QIRNO_Vec4> world_to_screen(const QIRNO_Vec3& position,
                                                      std::optional<double> screenWidth = std::nullopt,
                                                      std::optional<double> screenHeight = std::nullopt) const;
    // The unit world direction of the view ray through a point in window
    // pixels; with a renderer the point is taken within its rectangle.
    // Orthographic rays all run along the forward axis; where they start is
    // screen_point_to_origin.
    virtual QIRNO_Vec3 screen_point_to_vec3(const QIRNO_Vec2& point, const QIRNO_IScreenRect* renderer = nullptr) const;
    // The world point on the eye's plane where that ray starts: the eye for
    // a perspective camera, the point of the view volume's near side under
    // the pixel (moved back to the eye's plane) for an orthographic one.
    QIRNO_Vec3 screen_point_to_origin(const QIRNO_Vec2& point, const QIRNO_IScreenRect* renderer = nullptr) const;

    // Makes this camera current and the engine's camera, then publishes a
    // copy of Position, ZFar and Exposure as the scene's camera state.
    // A camera not owned by a std::shared_ptr is a QIRNO_Exception.
    virtual QIRNO_BaseCamera& apply();
    // Runs the destroy actions, releases the engine camera and stops being
    // the current camera if it was.
    void destroy() override;

protected:
    // Places the engine's audio listener at the eye, facing `facing`.
    void move_audio_listener_(const QIRNO_Vec3& facing, const QIRNO_Vec3& up) const;
    // The perspective or orthographic projection the lens members give.
    std::vector<double> build_projection_() const;
};
