/*
 * Implements the length-based operations, vector rotation, and the array and buffer transfers of
 * the quaternion. Rotation goes through Normalize and two Hamilton products. The transfers share
 * one component order, X, Y, Z, W, so what ToArray or ToBuffer writes can be read back by its
 * counterpart given the same index, or the same type and start position.
 */
#include "qirno/math/quaternion.hpp"

#include "engine/core/buffer.hpp"
#include "engine/core/math.hpp"
#include "qirno/math/real_array.hpp"

#include <array>

double QIRNO_Quaternion::Length() const { return gm::sqrt(LengthSqr()); }

QIRNO_Quaternion QIRNO_Quaternion::Normalize() const {
    const double s = LengthSqr();
    if (s < gm::math_get_epsilon()) {
        return *this;
    }
    return Scale(1.0 / gm::sqrt(s));
}

// For (0, 0, 0, 2) the squared length is 4, so the conjugate is scaled by 0.25 to (0, 0, 0, 0.5),
// and the product of the two has W = 1.
QIRNO_Quaternion QIRNO_Quaternion::Inverse() const { return Conjugate().Scale(1.0 / LengthSqr()); }

QIRNO_Vec3 QIRNO_Quaternion::rotate_(double x, double y, double z) const {
    const QIRNO_Quaternion q = Normalize();
    // The vector enters as a quaternion with scalar part 0. For a unit q the conjugate is the
    // inverse, so the product keeps the vector's length: q = (0, 0, 1, 0) takes (1, 0, 0) to (-1,
    // 0, 0).
    const QIRNO_Quaternion t = q.Mul(QIRNO_Quaternion(x, y, z, 0.0)).Mul(q.Conjugate());
    return {t.X, t.Y, t.Z};
}

QIRNO_Quaternion& QIRNO_Quaternion::FromArray(const std::vector<double>& array, double index) {
    std::array<double, 4> v;
    // The values land in a local array first, so an exception from the read leaves the components
    // unchanged.
    qirno::detail::array_read(array, index, v, "FromArray");
    X = v[0];
    Y = v[1];
    Z = v[2];
    W = v[3];
    return *this;
}

std::vector<double>& QIRNO_Quaternion::ToArray(std::vector<double>& array, double index) const {
    const std::array<double, 4> v{X, Y, Z, W};
    return qirno::detail::array_write(array, index, v, "ToArray");
}

std::vector<double> QIRNO_Quaternion::ToArray(double index) const {
    std::vector<double> array(4, 0.0);
    ToArray(array, index);
    return array;
}

QIRNO_Quaternion& QIRNO_Quaternion::FromBuffer(gm::Buffer buffer, int type) {
    // all four first, so a read past the end leaves the quaternion as it was
    const double x = gm::buffer_read(buffer, type);
    const double y = gm::buffer_read(buffer, type);
    const double z = gm::buffer_read(buffer, type);
    const double w = gm::buffer_read(buffer, type);
    *this = {x, y, z, w};
    return *this;
}

const QIRNO_Quaternion& QIRNO_Quaternion::ToBuffer(gm::Buffer buffer, int type) const {
    gm::buffer_write(buffer, type, X);
    gm::buffer_write(buffer, type, Y);
    gm::buffer_write(buffer, type, Z);
    gm::buffer_write(buffer, type, W);
    return *this;
}
