/*
 * Builds and takes apart rigid transforms held as a rotation quaternion and a dual part, and moves
 * them to and from matrices, arrays and buffers. A translation goes in multiplied by the rotation
 * and halved; GetTranslation undoes both, and ToMatrix takes its fourth row from there. That round
 * trip needs a unit real part, so FromRealDual and from_translation_rotation_ normalise it, while
 * FromArray and FromBuffer store what they read.
 */
#include "qirno/math/dual_quaternion.hpp"

#include "engine/core/buffer.hpp"
#include "engine/core/math.hpp"
#include "qirno/core/exception.hpp"
#include "qirno/math/real_array.hpp"

#include <array>
#include <string>

namespace qirno::detail {

void throw_dual_quaternion_out_of_range(std::size_t aIndex, std::size_t aSize, std::size_t bIndex, std::size_t bSize,
                                        std::size_t dstIndex) {
    const auto fault = [](const char* which, std::size_t index, std::size_t size) {
        return "qirno_dual_quaternion_array_multiply: the " + std::string(which) + " index " + std::to_string(index) +
               " has no 8 elements in an array of " + std::to_string(size);
    };
    // Repeats the caller's tests to find the one that failed. The limit comes before the sum, so
    // index + 8 cannot wrap. Index 4 in an array of 8 fails because 12 > 8.
    if (aIndex > 2147483647 || aIndex + 8 > aSize) {
        throw QIRNO_OutOfRangeException(fault("first source", aIndex, aSize));
    }
    if (bIndex > 2147483647 || bIndex + 8 > bSize) {
        throw QIRNO_OutOfRangeException(fault("second source", bIndex, bSize));
    }
    // Both sources passed, which leaves the destination index.
    throw QIRNO_OutOfRangeException("qirno_dual_quaternion_array_multiply: the destination index " +
                                    std::to_string(dstIndex) + " is too large");
}

} // namespace qirno::detail

QIRNO_DualQuaternion QIRNO_DualQuaternion::Add(const QIRNO_DualQuaternion& other) const {
    QIRNO_DualQuaternion r;
    return r.FromRealDual(Real.Add(other.Real), Dual.Add(other.Dual));
}

// For a rigid transform with a unit Real this is the inverse, which Sclerp uses to take the start
// out of the target.
QIRNO_DualQuaternion QIRNO_DualQuaternion::Conjugate() const {
    QIRNO_DualQuaternion r;
    return r.FromRealDual(Real.Conjugate(), Dual.Conjugate());
}

QIRNO_DualQuaternion QIRNO_DualQuaternion::Normalize() const {
    const double n = Real.Dot(Real);
    if (!gm::real_gt(n, gm::math_get_epsilon())) {
        return *this;
    }
    // Real (0, 0, 0, 2) with Dual (1, 0, 0, 0) has n = 4 and s = 0.5, giving (0, 0, 0, 1) and
    // (0.5, 0, 0, 0); the translation along X goes from 4 to 1.
    const double s = 1.0 / gm::sqrt(n);
    return from_parts_(Real.Scale(s), Dual.Scale(s));
}

QIRNO_DualQuaternion& QIRNO_DualQuaternion::FromRealDual(const QIRNO_Quaternion& real, const QIRNO_Quaternion& dual) {
    Real = real.Normalize();
    Dual = dual;
    return *this;
}

QIRNO_DualQuaternion& QIRNO_DualQuaternion::from_translation_rotation_(double tX, double tY, double tZ,
                                                                       const QIRNO_Quaternion& rotation) {
    Real = rotation.Normalize();
    // Dual is built from the normalised components, not the caller's, so that GetTranslation
    // returns the same translation. Without rotation, tX = 2 gives Dual.X = 1, which doubles back
    // to 2.
    const double rX = Real.X;
    const double rY = Real.Y;
    const double rZ = Real.Z;
    const double rW = Real.W;
    Dual.X = ((tY * rZ - tZ * rY) + tX * rW) * 0.5;
    Dual.Y = ((tZ * rX - tX * rZ) + tY * rW) * 0.5;
    Dual.Z = ((tX * rY - tY * rX) + tZ * rW) * 0.5;
    Dual.W = ((-tX * rX - tY * rY) - tZ * rZ) * 0.5;
    return *this;
}

QIRNO_Vec3 QIRNO_DualQuaternion::GetTranslation() const {
    const double dX = Dual.X * 2.0;
    const double dY = Dual.Y * 2.0;
    const double dZ = Dual.Z * 2.0;
    const double dW = Dual.W * 2.0;
    // The conjugate of Real. The product's W is not computed, being zero for a rigid transform.
    const double cX = -Real.X;
    const double cY = -Real.Y;
    const double cZ = -Real.Z;
    const double cW = Real.W;
    return {dW * cX + dX * cW + dY * cZ - dZ * cY, dW * cY + dY * cW + dZ * cX - dX * cZ,
            dW * cZ + dZ * cW + dX * cY - dY * cX};
}

std::vector<double>& QIRNO_DualQuaternion::ToMatrix(std::vector<double>& matrix, double index) const {
    // validates the index and grows the array to the rotation block's end
    Real.ToMatrix(matrix, index);
    const auto i = static_cast<std::size_t>(index);
    if (matrix.size() < i + 16) {
        matrix.resize(i + 16, 0.0);
    }
    // Taken after the array has its final size, since a resize may move the storage.
    double* m = matrix.data() + i;
    m[3] = 0.0;
    m[7] = 0.0;
    m[11] = 0.0;
    const QIRNO_Vec3 t = GetTranslation();
    m[12] = t.X;
    m[13] = t.Y;
    m[14] = t.Z;
    m[15] = 1.0;
    return matrix;
}

std::vector<double> QIRNO_DualQuaternion::ToMatrix() const {
    std::vector<double> matrix(16, 0.0);
    ToMatrix(matrix, 0.0);
    return matrix;
}

QIRNO_DualQuaternion& QIRNO_DualQuaternion::FromArray(const std::vector<double>& array, double index) {
    std::array<double, 8> v;
    qirno::detail::array_read(array, index, v, "FromArray");
    Real = {v[0], v[1], v[2], v[3]};
    Dual = {v[4], v[5], v[6], v[7]};
    return *this;
}

std::vector<double>& QIRNO_DualQuaternion::ToArray(std::vector<double>& array, double index) const {
    const std::array<double, 8> v{Real.X, Real.Y, Real.Z, Real.W, Dual.X, Dual.Y, Dual.Z, Dual.W};
    return qirno::detail::array_write(array, index, v, "ToArray");
}

std::vector<double> QIRNO_DualQuaternion::ToArray(double index) const {
    std::vector<double> array(8, 0.0);
    ToArray(array, index);
    return array;
}

QIRNO_DualQuaternion& QIRNO_DualQuaternion::FromBuffer(gm::Buffer buffer, int type) {
    // Both halves are read before either is assigned, so an error in the second cannot leave a new
    // Real beside an old Dual.
    QIRNO_Quaternion real;
    QIRNO_Quaternion dual;
    real.FromBuffer(buffer, type);
    dual.FromBuffer(buffer, type);
    Real = real;
    Dual = dual;
    return *this;
}

const QIRNO_DualQuaternion& QIRNO_DualQuaternion::ToBuffer(gm::Buffer buffer, int type) const {
    Real.ToBuffer(buffer, type);
    Dual.ToBuffer(buffer, type);
    return *this;
}
