#pragma once

#include "engine/core/buffer_fwd.hpp"
#include "qirno/math/vec3.hpp"

#include <cstddef>
#include <vector>

// A rotation as a quaternion: the vector part X, Y, Z and the scalar part W.
// A unit quaternion is a rotation; nothing keeps it at unit length, so the
// constructor, the transfers and the plain arithmetic store values as they
// are. A plain value: operations return a new quaternion; Copy and the From
// methods write and return this one.
//
// Rotation sense: the rotation by the angle a (degrees) about the unit axis n
// is (n sin(-a/2), cos(-a/2)), the rotation gm::matrix_build applies for the
// same angle, so quaternions, dual quaternions and matrices agree. Euler
// angles (x, y, z) turn about the fixed axes Y first, then X, then Z.
class QIRNO_Quaternion {
public:
    double X = 0.0;
    double Y = 0.0;
    double Z = 0.0;
    double W = 1.0;

    // Each missing component takes its own default: (0, 0, 0, 1).
    constexpr QIRNO_Quaternion() = default;
    constexpr explicit QIRNO_Quaternion(double x) : X(x) {}
    constexpr QIRNO_Quaternion(double x, double y, double z = 0.0, double w = 1.0) : X(x), Y(y), Z(z), W(w) {}

    // ---- arithmetic (each returns a new quaternion)

    QIRNO_Quaternion Add(const QIRNO_Quaternion& q) const { return {X + q.X, Y + q.Y, Z + q.Z, W + q.W}; }
    QIRNO_Quaternion Clone() const { return *this; }
    QIRNO_Quaternion Conjugate() const { return {-X, -Y, -Z, W}; }
    QIRNO_Quaternion Scale(double s) const { return {X * s, Y * s, Z * s, W * s}; }
    double Dot(const QIRNO_Quaternion& q) const { return X * q.X + Y * q.Y + Z * q.Z + W * q.W; }
    double LengthSqr() const { return X * X + Y * Y + Z * Z + W * W; }
    double Length() const;

    // The Hamilton product this * q. As rotations it applies q first, then
    // this quaternion.
    QIRNO_Quaternion Mul(const QIRNO_Quaternion& q) const {
        return {W * q.X + X * q.W + Y * q.Z - Z * q.Y, W * q.Y + Y * q.W + Z * q.X - X * q.Z,
                W * q.Z + Z * q.W + X * q.Y - Y * q.X, W * q.W - X * q.X - Y * q.Y - Z * q.Z};
    }

    // A unit copy. Below a squared length of the engine's epsilon (compared
    // exactly) the quaternion has no usable direction and comes back as a
    // plain copy, so nothing ever divides by zero.
    QIRNO_Quaternion Normalize() const;

    // The multiplicative inverse: the conjugate divided by the squared
    // length, so q * q.Inverse() is the identity for every non-zero q. The
    // zero quaternion has none and gives NaN components.
    QIRNO_Quaternion Inverse() const;

    // v rotated by this quaternion's rotation, q v conj(q) with q the
    // Normalize result: a quaternion of any usable length rotates without
    // scaling; one below the Normalize threshold scales v by its squared
    // length. Only v's X, Y and Z are read.
    template <qirno::detail::HasComponents<3> V>
    QIRNO_Vec3 Rotate(const V& v) const {
        return rotate_(v.X, v.Y, v.Z);
    }

    // ---- transfers

    // Writes the components into dest; returns this quaternion, not dest.
    QIRNO_Quaternion& Copy(QIRNO_Quaternion& dest) {
        dest = *this;
        return *this;
    }
    const QIRNO_Quaternion& Copy(QIRNO_Quaternion& dest) const {
        dest = *this;
        return *this;
    }

    // X, Y, Z, W from array[index] to array[index + 3]. An index that is
    // negative or NaN, or an array too short, throws QIRNO_OutOfRangeException.
    QIRNO_Quaternion& FromArray(const std::vector<double>& array, double index = 0.0);
    // Writes X, Y, Z, W into the caller's array from index on, growing it with
    // zeros where needed; returns that same array.
    std::vector<double>& ToArray(std::vector<double>& array, double index = 0.0) const;
    // Without an array: a new array of four zeros, then written from index on
    // (index 2 gives six elements, the first two 0).
    std::vector<double> ToArray(double index = 0.0) const;

    // X, Y, Z, W, each one value of the buffer data type, at the buffer's
    // position, which advances past them. A read past the end is an engine
    // error (gm::Error) and leaves the quaternion as it was.
    QIRNO_Quaternion& FromBuffer(gm::Buffer buffer, int type);
    const QIRNO_Quaternion& ToBuffer(gm::Buffer buffer, int type) const;

    // ---- rotations (angles in degrees)

    // The rotation by angle about axis. The axis is not normalised: an axis
    // of length k scales the vector part by k.
    template <qirno::detail::HasComponents<3> V>
    QIRNO_Quaternion& FromAxisAngle(const V& axis, double angle) {
        return from_axis_angle_(axis.X, axis.Y, axis.Z, angle);
    }

    // The rotation that turns about Y by y, then about X by x, then about Z by
    // z: the rotation block of gm::matrix_build(0, 0, 0, x, y, z, 1, 1, 1).
    QIRNO_Quaternion& FromEuler(double x, double y, double z);

    // The rotation whose matrix has the rows right, up and forward: X turns
    // into up x forward, Y into up made perpendicular to forward, Z into
    // forward. Where up has no part perpendicular to forward (parallel, or
    // zero) or forward is zero, the identity. Finite for every finite input,
    // half turns included. The arguments are not changed.
    QIRNO_Quaternion& FromLookRotation(const QIRNO_Vec3& forward, const QIRNO_Vec3& up);

    // The angle and axis that give this rotation back through FromAxisAngle:
    // FromAxisAngle(n, a) with a in [0, 360) and a unit n reads back as a and
    // n. The angle lies in [0, 360] for a unit quaternion. Without a rotation
    // (W = 1, or a full turn W = -1) the axis has no direction and GetAxis
    // returns (0, 0, 0), which FromAxisAngle turns back into the same value.
    double GetAngle() const;
    QIRNO_Vec3 GetAxis() const;

    // Writes the 3x3 rotation block (elements index + 0, 1, 2, 4, 5, 6, 8, 9,
    // 10) into the caller's 16-element matrix and returns it; other elements
    // keep their values. The quaternion is used as stored, not normalised.
    // A shorter array grows with zeros to index + 11 elements; a negative or
    // NaN index throws QIRNO_OutOfRangeException.
    std::vector<double>& ToMatrix(std::vector<double>& matrix, double index = 0.0) const;
    // Without a matrix: a new identity with the rotation block written.
    std::vector<double> ToMatrix() const;

    // ---- interpolation

    // Component-wise blend from this (t = 0) to q (t = 1), t not clamped, the
    // result not normalised and no sign flip.
    QIRNO_Quaternion Lerp(const QIRNO_Quaternion& q, double t) const;

    // Spherical blend from this (t = 0) to q (t = 1) along the shorter arc, t
    // not clamped. Both ends are brought to unit length first; nearly equal
    // rotations (dot above 0.9995) blend component-wise and come back just
    // short of unit length. A zero-length end has no direction: the result is
    // then the plain Lerp of the two as given.
    QIRNO_Quaternion Slerp(const QIRNO_Quaternion& q, double t) const;

    // ---- exponential and logarithm

    // The exponential exp(W) (cos |v|, v / |v| sin |v|), v the vector part.
    QIRNO_Quaternion Exp() const;
    // The natural logarithm (v / |v| arccos(W / L), ln L), L the length: for a
    // unit quaternion the pure quaternion of its axis times its angle in
    // radians, and Exp of it gives the quaternion back. With no vector part
    // and a negative W (a turn of pi about no axis) the axis is taken as X.
    // The zero quaternion has no logarithm and gives (0, 0, 0, 0).
    QIRNO_Quaternion Log() const;
    // sin(x) / x; 1 for x below the engine's epsilon (compared exactly),
    // negative x included.
    double Sinc(double x) const;

private:
    QIRNO_Vec3 rotate_(double x, double y, double z) const;
    QIRNO_Quaternion& from_axis_angle_(double x, double y, double z, double angle);
};
