#pragma once

#include <cstdint>

#include "engine/gpu/device.hpp"
#include "engine/gpu/texture.hpp"

namespace gm::detail {

// The engine's own vertex layout for 2D draws: in_Position, in_Colour,
// in_TextureCoord, in that order.
struct Vertex2D {
    float x, y, z;
    std::uint8_t r, g, b, a;
    float u, v;
};
static_assert(sizeof(Vertex2D) == 24, "2D vertices are 24 packed bytes");

Vertex2D vertex_2d(double x, double y, double colour, double alpha, double u = 0.0, double v = 0.0);

// Draws `count` vertices as `primitive` with `texture` (none: opaque white)
// on stage 0; `name` is what the recorder logs.
void draw_vertices(const char* name, Primitive primitive, const Vertex2D* vertices, int count, Texture texture);
// As above with a device texture of the engine's own, such as a font atlas.
void draw_vertices(const char* name, Primitive primitive, const Vertex2D* vertices, int count, GpuTextureId texture);

} // namespace gm::detail
