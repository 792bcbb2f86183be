#pragma once

// The last full-screen pass of a frame: draws a finished picture through the
// post-processing program (colour grading with a lookup texture, chromatic
// aberration, grey-scale, vignette) and, with FXAA on, through a second pass
// that smooths its edges. Every member is read afresh by each draw.

#include "engine/gpu/surface.hpp"
#include "engine/gpu/texture.hpp"
#include "qirno/core/class.hpp"
#include "qirno/math/vec3.hpp"
#include "qirno/renderers/antialiasing.hpp"

class QIRNO_PostProcessor : public QIRNO_Class {
public:
    static constexpr const char* ClassName_ = "QIRNO_PostProcessor";
    static constexpr QIRNO_ClassRecord ClassRecord_{ClassName_, &QIRNO_Class::ClassRecord_};

    QIRNO_PostProcessor();

    // When false, draw shows the picture unchanged.
    bool Enabled = true;
    // Frame 0 of built-in sprite 7, the identity table, unless the game sets
    // its own.
    gm::Texture ColorGradingLUT;
    double ChromaticAberration = 0;
    // How far, in units of ChromaticAberration, red, green and blue are read
    // from where the pixel is.
    QIRNO_Vec3 ChromaticAberrationOffset{-1, 0, 1};
    double Grayscale = 0;
    double Vignette = 0;
    // An engine colour: red in the low byte, then green, then blue.
    double VignetteColor = 0;
    QIRNO_EAntialiasing Antialiasing = QIRNO_EAntialiasing::None;

    // Draws `surface`, post-processed, with its top-left corner at (x, y) on
    // the current target. The surface must exist.
    QIRNO_PostProcessor& draw(gm::Surface surface, double x, double y);
    // Frees the work surface when it exists, after the inherited destroy.
    void destroy() override;

    // The work surface of the first pass when antialiasing; gm::noone until
    // the first antialiased draw.
    gm::Surface get_work_surface() const { return surPostProcess_; }

private:
    gm::Surface surPostProcess_{gm::noone};
};
