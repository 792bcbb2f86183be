#pragma once

// Small meshes the GPU tests draw, built in code.

#include "qirno.hpp"

#include <array>
#include <functional>

namespace qirno_test {

// Appends the rectangle (x0, y0)-(x1, y1) at height z as two triangles in
// the default static format, facing +Z, its uv at the texture's centre, to a
// buffer being written.
void add_flat_rect(gm::VertexBuffer vb, double x0, double y0, double x1, double y1, double z);
// The same rectangle alone in a new buffer.
gm::VertexBuffer flat_rect_buffer(double x0, double y0, double x1, double y1, double z);

// Position, colour and texcoord: the format the engine's pass-through
// program reads. The caller deletes it.
gm::VertexFormat passthrough_format();
// Appends an axis-aligned cube of half size h around (x, y, z) in one colour
// to a buffer being written in passthrough_format().
void add_colour_cube(gm::VertexBuffer vb, double x, double y, double z, double h, double colour);

// A latitude-longitude sphere around the origin in the default static
// format: rings from +Z down, the tangent following the longitude (east)
// with handedness 1, uv wrapping once around.
gm::VertexBuffer sphere_buffer(double radius, int rings, int segments);

// One corner of the unit sphere above: its position (which is also its
// normal), uv and tangent.
struct SphereCorner {
    std::array<double, 3> position;
    std::array<double, 2> uv;
    std::array<double, 4> tangent;
};
// The same unit sphere in any format: a new buffer in `format`, each corner
// written by `write`, which may move it.
gm::VertexBuffer sphere_buffer(gm::VertexFormat format, int rings, int segments,
                               const std::function<void(gm::VertexBuffer, const SphereCorner&)>& write);

} // namespace qirno_test
