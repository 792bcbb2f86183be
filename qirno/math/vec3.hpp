#pragma once

#include "engine/core/matrix.hpp"
#include "qirno/math/vec_ops.hpp"

#include <array>
#include <span>

// A vector of three reals: positions, directions, sizes. A plain value:
// operations return a new vector; Set, SetIndex, Copy and the From methods
// write and return this one. The shared method set is in VecOps.
class QIRNO_Vec3 : public qirno::detail::VecOps<QIRNO_Vec3, 3> {
public:
    double X = 0.0;
    double Y = 0.0;
    double Z = 0.0;

    // A missing x is 0; missing y and z take x, so (1, 2) is (1, 2, 1).
    constexpr QIRNO_Vec3() = default;
    constexpr explicit QIRNO_Vec3(double x) : X(x), Y(x), Z(x) {}
    constexpr QIRNO_Vec3(double x, double y) : X(x), Y(y), Z(x) {}
    constexpr QIRNO_Vec3(double x, double y, double z) : X(x), Y(y), Z(z) {}

    // The right-handed cross product this x v.
    template <qirno::detail::HasComponents<3> V>
    QIRNO_Vec3 Cross(const V& v) const {
        return {Y * v.Z - Z * v.Y, Z * v.X - X * v.Z, X * v.Y - Y * v.X};
    }

    // Gram-Schmidt: this vector becomes its own direction and v the unit
    // vector along v's part perpendicular to it. When that part is no longer
    // than the engine's epsilon, returns false and writes neither.
    bool Orthonormalize(QIRNO_Vec3& v);

    // The point (X, Y, Z, 1) times the 16-element matrix, in the engine's
    // single precision, without a divide by w. A longer array gives its
    // first 16 elements, as a QIRNO_Matrix takes them; a shorter one is an
    // engine error (gm::Error). Inline: a skinning or gizmo loop calls it
    // per vertex.
    QIRNO_Vec3 Transform(std::span<const double> matrix) const {
        const auto r = gm::matrix_transform_vertex(matrix.size() > 16 ? matrix.first(16) : matrix, X, Y, Z);
        return {r[0], r[1], r[2]};
    }
    QIRNO_Vec3 Transform(const std::array<double, 16>& matrix) const {
        const auto r = gm::matrix_transform_vertex(matrix, X, Y, Z);
        return {r[0], r[1], r[2]};
    }
};
