#pragma once

#include <cstdint>

#include <epoxy/gl.h>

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

// Draws `count` vertices as `mode` with `texture` (or the raw `gl` texture)
// on stage 0; `name` is what the recorder logs.
void draw_vertices(const char* name, GLenum mode, const Vertex2D* vertices, int count, Texture texture);
void draw_vertices_gl(const char* name, GLenum mode, const Vertex2D* vertices, int count, GLuint gl);

} // namespace gm::detail
