#pragma once

#include "qirno/scene/light.hpp"

// A punctual light shining in a cone from Position along Direction. The
// angles are degrees from the axis; the shaders get their cosines. It can
// cast the shadow: a square perspective view along the axis whose field of
// view, twice AngleOuter, covers the outer cone out to Range. Nothing checks
// that AngleInner is at most AngleOuter, that Direction has a length or that
// AngleOuter stays below 90 degrees.
class QIRNO_SpotLight : public QIRNO_PunctualLight {
public:
    static constexpr const char* ClassName_ = "QIRNO_SpotLight";
    static constexpr QIRNO_ClassRecord ClassRecord_{ClassName_, &QIRNO_PunctualLight::ClassRecord_};

    // The colour and position as the punctual light keeps them (qirno::Kept).
    explicit QIRNO_SpotLight(qirno::Kept<QIRNO_Color> color = QIRNO_Color(),
                             qirno::Kept<QIRNO_Vec3> position = QIRNO_Vec3(), double range = 1.0,
                             const QIRNO_Vec3& direction = QIRNO_Vec3(1.0, 0.0, 0.0), double angleInner = 10.0,
                             double angleOuter = 20.0);

    // Stored as given, not normalised.
    QIRNO_Vec3 Direction{1.0, 0.0, 0.0};
    double AngleInner = 10.0;
    double AngleOuter = 20.0;

    // The class's own shadow-map callbacks; each call builds a new value from
    // the light's members of that moment.
    double get_shadowmap_zfar_() const { return Range; }
    std::vector<double> get_shadowmap_view_() const;
    std::vector<double> get_shadowmap_projection_() const;
    // The current view callback's result times the current projection
    // callback's, so a replaced callback shows here too.
    std::vector<double> get_shadowmap_matrix_();
};
