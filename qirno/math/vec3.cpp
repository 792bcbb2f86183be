#include "qirno/math/vec3.hpp"

#include "engine/core/math.hpp"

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
