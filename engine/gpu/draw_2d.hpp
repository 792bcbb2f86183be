#pragma once

#include <cstdint>

#include "engine/gpu/device.hpp"
#include "engine/gpu/texture.hpp"
#include "engine/gpu/vertex_2d.hpp"

namespace gm::detail {

Vertex2D vertex_2d(double x, double y, double colour, double alpha, double u = 0.0, double v = 0.0);

// Draws `count` vertices as `primitive` with `texture` (none: opaque white)
// on stage 0; `name` is what the recorder logs. Draws of triangles, lines or
// points that bind the same as the draw before them join it: they reach the
// device as one draw at the next flush_2d or at the next draw that binds
// otherwise.
void draw_vertices(const char* name, Primitive primitive, const Vertex2D* vertices, int count, Texture texture);
// As above with a device texture of the engine's own, such as a font atlas.
void draw_vertices(const char* name, Primitive primitive, const Vertex2D* vertices, int count, GpuTextureId texture);

} // namespace gm::detail
