#pragma once

#include "qirno/scene/light.hpp"

#include <memory>

// A light from one direction over the whole scene, such as the sun. At most
// one is in effect: the one published with qirno_light_directional_set. Its
// shadow map is an orthographic square of ShadowmapArea world units centred
// on the published camera position, so it follows whichever camera was
// applied last.
class QIRNO_DirectionalLight : public QIRNO_Light {
public:
    static constexpr const char* ClassName_ = "QIRNO_DirectionalLight";
    static constexpr QIRNO_ClassRecord ClassRecord_{ClassName_, &QIRNO_Light::ClassRecord_};

    // White, travelling along (-1, 0, -1) normalised, unless told otherwise.
    // A colour given as a shared_ptr is kept itself (qirno::Kept).
    QIRNO_DirectionalLight();
    explicit QIRNO_DirectionalLight(qirno::Kept<QIRNO_Color> color);
    QIRNO_DirectionalLight(qirno::Kept<QIRNO_Color> color, const QIRNO_Vec3& direction);

    // Shared with whoever gave it. Null is refused where read.
    std::shared_ptr<QIRNO_Color> Color;
    // The direction the light travels in, stored as given (not normalised).
    QIRNO_Vec3 Direction;
    // Width and height of the shadowed square in world units, and the depth
    // of the shadow volume.
    double ShadowmapArea = 1024.0;

    // Color's colour; QIRNO_Exception when Color is null.
    const QIRNO_Color& color() const { return qirno::detail::held_light_member(Color, ClassName_, "Color"); }

    double get_shadowmap_zfar_() const { return ShadowmapArea; }
    // Looks from the published camera position along Direction, up (0, 0, 1),
    // or (0, 1, 0) for a light along Z.
    std::vector<double> get_shadowmap_view_() const;
    // Half the area behind the eye and half in front of it.
    std::vector<double> get_shadowmap_projection_() const;
    std::vector<double> get_shadowmap_matrix_();

private:
    void set_callbacks_();
};

// The published directional light; null when none is.
std::shared_ptr<QIRNO_DirectionalLight> qirno_light_directional_get();
// Publishes the light, replacing the previous one; null clears it.
void qirno_light_directional_set(std::shared_ptr<QIRNO_DirectionalLight> light);
