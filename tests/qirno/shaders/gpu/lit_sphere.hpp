#pragma once

// A camera on -X looking at a unit sphere (sphere_buffer), for the pixel
// tests of the lit programs.

#include <array>
#include <cstdint>

#include "qirno.hpp"
#include "qirno/model/vertex_format_record.hpp"

#include "support/test_meshes.hpp"

namespace qirno_test {

// A square target of `size` pixels, cleared to transparent black with the
// depth test on, viewed from (-distance, 0, 0) towards the origin with Z up:
// the engine's view is left-handed, so +Y shows on the right of the picture,
// +Z at the top.
struct SphereView {
    gm::Surface surface;
    int size = 0;
};
SphereView begin_sphere_view(int size, double distance, double fovDegrees = 40.0);
void end_sphere_view(SphereView& view);

// R, G, B, A bytes of one pixel.
std::array<int, 4> pixel(const SphereView& view, int x, int y);

} // namespace qirno_test
