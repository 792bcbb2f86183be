#pragma once

// The light classes shared by every kind of light, and the punctual lights:
// plain data that game code writes and the shaders and the shadow pass read
// at the moment they run.

#include "qirno/core/class.hpp"
#include "qirno/math/color.hpp"
#include "qirno/math/vec3.hpp"

#include <functional>
#include <vector>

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
    // World units.
    QIRNO_Vec3 Position;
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

    // White, at the origin, reaching 1 unit, unless told otherwise. Nothing
    // is checked: a range of 0 or below is stored as given.
    explicit QIRNO_PunctualLight(const QIRNO_Color& color = QIRNO_Color(), const QIRNO_Vec3& position = QIRNO_Vec3(),
                                 double range = 1.0);

    QIRNO_Color Color;
    // World units, passed to the shaders unchanged.
    double Range = 1.0;
};

// The punctual light that shines in all directions. It never casts the shadow.
class QIRNO_PointLight : public QIRNO_PunctualLight {
public:
    static constexpr const char* ClassName_ = "QIRNO_PointLight";
    static constexpr QIRNO_ClassRecord ClassRecord_{ClassName_, &QIRNO_PunctualLight::ClassRecord_};

    explicit QIRNO_PointLight(const QIRNO_Color& color = QIRNO_Color(), const QIRNO_Vec3& position = QIRNO_Vec3(),
                              double range = 1.0)
        : QIRNO_PunctualLight(color, position, range) {
        inherit_(ClassRecord_);
    }
};
