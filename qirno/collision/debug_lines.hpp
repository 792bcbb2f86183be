#pragma once

// The one way the collision shapes draw: a line list in the library's shared
// debug vertex buffer, submitted at once.

#include "qirno/math/vec3.hpp"

#include <array>
#include <span>

namespace qirno::detail {

// Rewrites the debug vertex buffer with the vertices (two a line, in order,
// all in one engine colour and alpha) and submits it as a line list without
// a texture. Sets no shader, matrix or GPU state.
void debug_lines_submit(std::span<const QIRNO_Vec3> vertices, double colour, double alpha);

// The twelve edges of a box-shaped outline as lines. Corner i lies on the
// maximum side of X when bit 0 of i is set, of Y by bit 1 and of Z by bit 2
// (for a frustum: right, bottom and far); the edges run around corners 0 to
// 3, then around 4 to 7, then from each corner i to i + 4.
void box_edges_submit(const std::array<QIRNO_Vec3, 8>& corners, double colour, double alpha);

} // namespace qirno::detail
