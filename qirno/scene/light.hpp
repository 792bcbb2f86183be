#pragma once

// The light classes shared by every kind of light, and the punctual lights:
// plain data that game code writes and the shaders and the shadow pass read
// at the moment they run.

#include "qirno/core/class.hpp"
#include "qirno/core/exception.hpp"
#include "qirno/math/color.hpp"
#include "qirno/math/vec3.hpp"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qirno {

// A colour or vector argument that a light keeps as its own member: given as
// a shared_ptr it is the caller's very object, so that a later change to it
// shows in the light (a game object can hand its own position vector over
// and the light follows it); given as a value, or null, the light holds a
// new object of its own.
template <class T>
struct Kept {
    Kept(const T& value) : object(std::make_shared<T>(value)) {}
    Kept(std::shared_ptr<T> shared) : object(shared ? std::move(shared) : std::make_shared<T>()) {}
    Kept(std::nullptr_t) : object(std::make_shared<T>()) {}
    std::shared_ptr<T> object;
};

namespace detail {
// The object a light member holds; QIRNO_Exception naming the class and the
// member when it was set to null.
template <class T>
const T& held_light_member(const std::shared_ptr<T>& member, const char* className, const char* name);
} // namespace detail

} // namespace qirno

// Base of every light. The four shadow-map callbacks stay empty on lights
// that cannot cast the shadow; a light with no far-distance or no matrix
// callback is never chosen as the shadow caster, whatever CastShadows says.
class QIRNO_Light : public QIRNO_Class {
public:
    static constexpr const char* ClassName_ = "QIRNO_Light";
    static constexpr QIRNO_ClassRecord ClassRecord_{ClassName_, &QIRNO_Class::ClassRecord_};

    // A callback runs with the light it belongs to, so it reads that light's
    // members as they are when it is called. Matrices are engine matrix
    // arrays (16 reals, row vectors).
    using ZFarCallback = std::function<double(QIRNO_Light&)>;
    using MatrixCallback = std::function<std::vector<double>(QIRNO_Light&)>;

    QIRNO_Light() { inherit_(ClassRecord_); }

    // The shaders skip a light whose Enabled is false.
    bool Enabled = true;
    // World units. Shared with whoever gave it (see qirno::Kept); the shaders
    // and the shadow pass read it when they run. Null is refused there.
    std::shared_ptr<QIRNO_Vec3> Position = std::make_shared<QIRNO_Vec3>();
    // Whether the lightmap shader takes the light.
    bool AffectLightmaps = true;
    // Whether the light may be chosen as the shadow caster.
    bool CastShadows = false;
    // Side in pixels of the square shadow map while the light casts.
    double ShadowmapResolution = 512.0;

    // The far distance of the shadow map, its view, its projection and their
    // product (view first); game code may replace any of them on one light.
    ZFarCallback& get_zfar_callback() { return getZFar_; }
    MatrixCallback& get_view_matrix_callback() { return getViewMatrix_; }
    MatrixCallback& get_proj_matrix_callback() { return getProjMatrix_; }
    MatrixCallback& get_shadowmap_matrix_callback() { return getShadowmapMatrix_; }

    // Position's vector; QIRNO_Exception when Position is null.
    const QIRNO_Vec3& position() const {
        return qirno::detail::held_light_member(Position, class_record().Name, "Position");
    }

protected:
    ZFarCallback getZFar_;
    MatrixCallback getViewMatrix_;
    MatrixCallback getProjMatrix_;
    MatrixCallback getShadowmapMatrix_;
};

// A light at a point that reaches a limited distance; what the punctual-light
// list holds. Red, green and blue go to the shaders divided by 255, alpha
// unchanged (it may exceed 1).
class QIRNO_PunctualLight : public QIRNO_Light {
public:
    static constexpr const char* ClassName_ = "QIRNO_PunctualLight";
    static constexpr QIRNO_ClassRecord ClassRecord_{ClassName_, &QIRNO_Light::ClassRecord_};

    // White, at the origin, reaching 1 unit, unless told otherwise. A colour
    // or position given as a shared_ptr is kept itself (qirno::Kept). Nothing
    // is checked: a range of 0 or below is stored as given.
    explicit QIRNO_PunctualLight(qirno::Kept<QIRNO_Color> color = QIRNO_Color(),
                                 qirno::Kept<QIRNO_Vec3> position = QIRNO_Vec3(), double range = 1.0);

    // Shared with whoever gave it, as Position is. Null is refused where read.
    std::shared_ptr<QIRNO_Color> Color;
    // World units, passed to the shaders unchanged.
    double Range = 1.0;

    // Color's colour; QIRNO_Exception when Color is null.
    const QIRNO_Color& color() const { return qirno::detail::held_light_member(Color, class_record().Name, "Color"); }
};

// The punctual light that shines in all directions. It never casts the shadow.
class QIRNO_PointLight : public QIRNO_PunctualLight {
public:
    static constexpr const char* ClassName_ = "QIRNO_PointLight";
    static constexpr QIRNO_ClassRecord ClassRecord_{ClassName_, &QIRNO_PunctualLight::ClassRecord_};

    explicit QIRNO_PointLight(qirno::Kept<QIRNO_Color> color = QIRNO_Color(),
                              qirno::Kept<QIRNO_Vec3> position = QIRNO_Vec3(), double range = 1.0)
        : QIRNO_PunctualLight(std::move(color), std::move(position), range) {
        inherit_(ClassRecord_);
    }
};

template <class T>
const T& qirno::detail::held_light_member(const std::shared_ptr<T>& member, const char* className, const char* name) {
    if (member == nullptr)
        throw QIRNO_Exception(std::string(className) + "." + name + " is undefined!");
    return *member;
}
