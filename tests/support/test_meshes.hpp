#pragma once

// Small meshes the GPU tests draw, built in code.

#include "qirno.hpp"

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

} // namespace qirno_test
