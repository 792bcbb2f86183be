#pragma once

#include "engine/core/buffer_fwd.hpp"
#include "qirno/math/dual_quaternion_product.hpp"
#include "qirno/math/quaternion.hpp"
#include "qirno/math/vec3.hpp"

#include <cstddef>
#include <cstring>
#include <type_traits>
#include <vector>

// A rigid transform, a rotation followed by a translation, as a dual
// quaternion: Real is the rotation (a unit quaternion) and Dual carries the
// translation t as 0.5 (t Real), t the pure quaternion (tX, tY, tZ, 0).
// A plain value: its two parts are its own, so a clone or copy is
// independent. Operations return a new dual quaternion; Copy and the From
// methods write and return this one.
//
// Flat form: 8 reals, Real X, Y, Z, W then Dual X, Y, Z, W; the node and
// bone transform arrays hold one per node index.
class QIRNO_DualQuaternion {
public:
    QIRNO_Quaternion Real{0.0, 0.0, 0.0, 1.0};
    QIRNO_Quaternion Dual{0.0, 0.0, 0.0, 0.0};

    // Real X, Y, Z, W then Dual X, Y, Z, W, each missing one taking its own
    // default: the identity transform. Stored as given, nothing normalised.
    constexpr QIRNO_DualQuaternion() = default;
    constexpr explicit QIRNO_DualQuaternion(double rx, double ry = 0.0, double rz = 0.0, double rw = 1.0,
                                            double dx = 0.0, double dy = 0.0, double dz = 0.0, double dw = 0.0)
        : Real(rx, ry, rz, rw), Dual(dx, dy, dz, dw) {}

    // ---- arithmetic

    // The component-wise sum; its real part then normalised.
    QIRNO_DualQuaternion Add(const QIRNO_DualQuaternion& other) const;
    QIRNO_DualQuaternion Clone() const { return *this; }
    // Both parts conjugated; the real part then normalised.
    QIRNO_DualQuaternion Conjugate() const;
    // The dot product of the real parts alone.
    double Dot(const QIRNO_DualQuaternion& other) const { return Real.Dot(other.Real); }
    // Both parts times s, nothing normalised.
    QIRNO_DualQuaternion Scale(double s) const { return from_parts_(Real.Scale(s), Dual.Scale(s)); }
    // Both parts divided by the length of the real part, so the real part
    // comes out unit. A real part whose squared length does not exceed the
    // engine's epsilon (tolerant comparison) comes back unscaled.
    QIRNO_DualQuaternion Normalize() const;
    // A copy of the real part: the rotation.
    QIRNO_Quaternion GetRotation() const { return Real; }

    // Real becomes real.Normalize(), Dual becomes dual; returns this.
    QIRNO_DualQuaternion& FromRealDual(const QIRNO_Quaternion& real, const QIRNO_Quaternion& dual);

    // ---- rigid transforms

    // The transform that rotates by rotation (normalised first) and then
    // translates by translation (any value with X, Y and Z).
    template <qirno::detail::HasComponents<3> V>
    QIRNO_DualQuaternion& FromTranslationRotation(const V& translation, const QIRNO_Quaternion& rotation) {
        return from_translation_rotation_(translation.X, translation.Y, translation.Z, rotation);
    }

    // The translation, the vector part of (2 Dual) conj(Real). Real is not
    // normalised here: a real part of squared length s scales it by s.
    QIRNO_Vec3 GetTranslation() const;

    // The transform that applies this one first and then other, as the row
    // vector product A x B of their matrices. Not normalised.
    QIRNO_DualQuaternion Mul(const QIRNO_DualQuaternion& other) const;

    // v rotated by the real part; the translation plays no part.
    template <qirno::detail::HasComponents<3> V>
    QIRNO_Vec3 Rotate(const V& v) const {
        return Real.Rotate(v);
    }
    // v rotated, then translated.
    template <qirno::detail::HasComponents<3> V>
    QIRNO_Vec3 Transform(const V& v) const {
        return GetTranslation().Add(Real.Rotate(v));
    }

    // Writes the 16-element engine matrix of the transform (the rotation
    // block of Real, translation in elements 12, 13, 14) into the caller's
    // array from index on, growing it with zeros where needed; returns it.
    std::vector<double>& ToMatrix(std::vector<double>& matrix, double index = 0.0) const;
    // Without an array: a new 16-element matrix.
    std::vector<double> ToMatrix() const;

    // ---- transfers

    // Writes both parts into dest; returns this, not dest.
    QIRNO_DualQuaternion& Copy(QIRNO_DualQuaternion& dest) {
        dest = *this;
        return *this;
    }
    const QIRNO_DualQuaternion& Copy(QIRNO_DualQuaternion& dest) const {
        dest = *this;
        return *this;
    }

    // The flat form from array[index] to array[index + 7]. An index that is
    // negative or NaN, or an array too short, throws QIRNO_OutOfRangeException
    // and changes nothing.
    QIRNO_DualQuaternion& FromArray(const std::vector<double>& array, double index = 0.0);
    // Writes the flat form into the caller's array from index on, growing it
    // with zeros where needed; returns that same array.
    std::vector<double>& ToArray(std::vector<double>& array, double index = 0.0) const;
    // Without an array: a new array of 8 zeros, then written from index on.
    std::vector<double> ToArray(double index = 0.0) const;

    // The 8 values in the flat order, each one value of the buffer data type,
    // at the buffer's position, which advances past them. A read past the end
    // is an engine error (gm::Error) and leaves the dual quaternion as it was.
    QIRNO_DualQuaternion& FromBuffer(gm::Buffer buffer, int type);
    const QIRNO_DualQuaternion& ToBuffer(gm::Buffer buffer, int type) const;

    // ---- screw motion

    // exp(r + e d) = exp(r) + e exp(r) d, the real part then normalised.
    QIRNO_DualQuaternion Exp() const;
    // log(r + e d) = log(r) + e r^-1 d, neither part normalised.
    QIRNO_DualQuaternion Log() const;
    // Exp(Log() scaled by p).
    QIRNO_DualQuaternion Pow(double p) const;
    // Screw interpolation from this (t = 0) to target (t = 1):
    // target.Mul(Conjugate()).Pow(t).Mul(*this), normalised: in Hamilton
    // terms this (conj(this) target)^t. There is no shortest-path
    // flip: a target whose real part has a negative dot product with this
    // one's is reached the long way round.
    QIRNO_DualQuaternion Sclerp(const QIRNO_DualQuaternion& target, double t) const;

private:
    static QIRNO_DualQuaternion from_parts_(const QIRNO_Quaternion& real, const QIRNO_Quaternion& dual) {
        QIRNO_DualQuaternion r;
        r.Real = real;
        r.Dual = dual;
        return r;
    }
    QIRNO_DualQuaternion& from_translation_rotation_(double x, double y, double z, const QIRNO_Quaternion& rotation);
};

// A dual quaternion is its flat form in memory (Real X, Y, Z, W, Dual X, Y,
// Z, W), so Mul hands whole values to the flat product's kernel: the two
// give the same bits, and the kernel's paired loads find their data in one
// piece rather than assembled from single stores.
static_assert(std::is_trivially_copyable_v<QIRNO_DualQuaternion> && std::is_standard_layout_v<QIRNO_DualQuaternion>);
static_assert(sizeof(QIRNO_Quaternion) == 4 * sizeof(double) && sizeof(QIRNO_DualQuaternion) == 8 * sizeof(double) &&
              offsetof(QIRNO_DualQuaternion, Dual) == 4 * sizeof(double));

inline QIRNO_DualQuaternion QIRNO_DualQuaternion::Mul(const QIRNO_DualQuaternion& other) const {
    QIRNO_DualQuaternion r;
    qirno::detail::dual_quaternion_product(this, &other, &r);
    return r;
}
