#include "qirno/math/vec3.hpp"

#include "engine/core/matrix.hpp"

bool QIRNO_Vec3::Orthonormalize(QIRNO_Vec3& v) {
    const QIRNO_Vec3 a = Normalize();
    const QIRNO_Vec3 b = v.Sub(a.Scale(v.Dot(a)));
    // exact: a part just over the epsilon must still count as a direction
    if (b.Length() <= gm::math_get_epsilon()) {
        return false;
    }
    a.Copy(*this);
    b.Normalize().Copy(v);
    return true;
}

QIRNO_Vec3 QIRNO_Vec3::Transform(std::span<const double> matrix) const {
    const auto r = gm::matrix_transform_vertex(matrix, X, Y, Z);
    return {r[0], r[1], r[2]};
}
