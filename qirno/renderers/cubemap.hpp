#pragma once

// The scene seen from one point in six square faces, one per axis
// direction, each a 90-degree view; and the six laid side by side in one
// strip.

#include "qirno/core/class.hpp"
#include "qirno/math/vec3.hpp"
#include "qirno/renderers/render_target.hpp"

#include "engine/gpu/surface.hpp"

#include <array>
#include <vector>

// Faces 0 to 5 look along +X, -X, +Y, -Y, +Z and -Z (Z is up). All six are
// rendered with one loop:
//
//     while (cubemap.set_target()) { clear; draw the scene; cubemap.reset_target(); }
//
// Neither call clears a face, and set_target does not keep the caller's view
// and projection for later: both are the caller's.
class QIRNO_Cubemap : public QIRNO_Class, public QIRNO_IRenderTarget {
public:
    static constexpr const char* ClassName_ = "QIRNO_Cubemap";
    static constexpr QIRNO_ClassRecord ClassRecord_{ClassName_, &QIRNO_Class::ClassRecord_};

    // Faces `resolution` pixels square; no surface exists until a face is
    // first targeted.
    explicit QIRNO_Cubemap(double resolution);

    // The eye point of all six views, world units.
    QIRNO_Vec3 Position{0.0, 0.0, 0.0};
    // Clip distances of every face, world units.
    double ZNear = 0.1;
    double ZFar = 8192.0;
    // The face surfaces by face index; gm::noone until made.
    std::array<gm::Surface, 6> Sides{gm::Surface(gm::noone), gm::Surface(gm::noone), gm::Surface(gm::noone),
                                     gm::Surface(gm::noone), gm::Surface(gm::noone), gm::Surface(gm::noone)};
    // The strip made by to_single_surface: 8 faces wide, one high, faces 0
    // to 5 from the left edge, the last two face widths at the clear colour.
    gm::Surface Surface{gm::noone};
    // Width and height of every face in pixels (rounded, at least 1, when a
    // surface is made).
    double Resolution;

    // The live surface of face `side`, made or resized to Resolution first.
    // A side outside 0 to 5 is a QIRNO_OutOfRangeException.
    gm::Surface get_surface(int side);
    // Rebuilds Surface from the six faces as they stand, over a clear of
    // `color` (engine colour) and `alpha`. A face never rendered is left at
    // the clear colour.
    void to_single_surface(double color, double alpha);
    // The view of face `side`: a world point v maps to (R.(v - Position),
    // U.(v - Position), F.(v - Position)) with the face's right, up and
    // forward axes. A side outside 0 to 5 is a QIRNO_OutOfRangeException.
    std::vector<double> get_view_matrix(int side) const;
    // The 90-degree, aspect-1 perspective from ZNear to ZFar that every face
    // shares.
    std::vector<double> get_projection_matrix() const;
    // Makes the next face the render target with its view and projection and
    // answers true; after the sixth face answers false and starts over.
    bool set_target() override;
    // Ends the current face's render target.
    QIRNO_Cubemap& reset_target() override;
    // Runs the destroy actions and frees the surfaces; the cube map is not
    // used again.
    void destroy() override;

    // The face the next set_target() takes, 0 to 6.
    int render_to() const { return renderTo_; }

private:
    int renderTo_ = 0;
};
