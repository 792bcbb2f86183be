/*
 * Hands the point to the engine's vertex transform with z fixed at 0.
 */
#include "qirno/math/vec2.hpp"

#include "engine/core/matrix.hpp"

QIRNO_Vec2 QIRNO_Vec2::Transform(std::span<const double> matrix) const {
    const auto r = gm::matrix_transform_vertex(matrix.size() > 16 ? matrix.first(16) : matrix, X, Y, 0.0);
    return {r[0], r[1]};
}
