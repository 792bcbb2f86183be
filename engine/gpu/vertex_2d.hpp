#pragma once

#include <cstdint>

namespace gm::detail {

// The engine's own vertex layout for 2D draws: in_Position, in_Colour,
// in_TextureCoord, in that order.
struct Vertex2D {
    float x, y, z;
    std::uint8_t r, g, b, a;
    float u, v;
};
static_assert(sizeof(Vertex2D) == 24, "2D vertices are 24 packed bytes");

} // namespace gm::detail
