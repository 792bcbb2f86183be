#pragma once

#include "engine/core/buffer_fwd.hpp"
#include "engine/core/matrix.hpp"
#include "qirno/math/quaternion.hpp"
#include "qirno/math/vec_ops.hpp"

#include <array>
#include <span>
#include <vector>

// A 4x4 matrix in the engine's layout: Raw holds 16 reals, element row * 4 +
// column, multiplying row vectors from the right, translation in elements 12,
// 13 and 14. A plain value whose 16 elements are its own. Arithmetic and the
// transform builders return a new matrix and leave this one unchanged; Set,
// the From methods and Copy write and return this one (Copy: into its
// destination); the Apply methods hand Raw to the engine.
//
// The builders put their transform after the existing one, so a chain reads
// in the order it applies: QIRNO_Matrix().Scale(s).RotateEuler(r).Translate(t)
// scales, then rotates, then translates. Mul and the builders multiply
// through the engine's gm::matrix_multiply and so carry its single-precision
// rounding; the component-wise methods, Transpose, Determinant and Inverse
// are exact double precision.
class QIRNO_Matrix {
public:
    std::array<double, 16> Raw;

    // The identity.
    constexpr QIRNO_Matrix() : Raw{1.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 0.0, 1.0} {}
    // The first 16 elements of raw; fewer than 16 throws QIRNO_OutOfRangeException.
    explicit QIRNO_Matrix(std::span<const double> raw);

    // ---- transfers

    // Writes the 16 elements into dest; returns this matrix, not dest.
    QIRNO_Matrix& Copy(QIRNO_Matrix& dest) {
        dest.Raw = Raw;
        return *this;
    }
    const QIRNO_Matrix& Copy(QIRNO_Matrix& dest) const {
        dest.Raw = Raw;
        return *this;
    }
    QIRNO_Matrix Clone() const { return *this; }

    // Element trunc(index) becomes value. An index outside 0 to 15 throws
    // QIRNO_OutOfRangeException and changes nothing.
    QIRNO_Matrix& Set(double index, double value);

    // Elements 0 to 15 from array[index] to array[index + 15]; elements whose
    // source lies past the end of the array keep their values. A negative or
    // NaN index throws QIRNO_OutOfRangeException.
    QIRNO_Matrix& FromArray(const std::vector<double>& array, double index = 0.0);
    // Writes the 16 elements into the caller's array from index on, growing
    // it with zeros where needed; returns that same array.
    std::vector<double>& ToArray(std::vector<double>& array, double index = 0.0) const;
    // Without an array: a new array of 16 zeros, then written from index on.
    std::vector<double> ToArray(double index = 0.0) const;

    // 16 values of the buffer data type from (to) the buffer's position,
    // which advances past them. A read past the end is an engine error
    // (gm::Error) and leaves the matrix unchanged.
    QIRNO_Matrix& FromBuffer(gm::Buffer buffer, int type);
    const QIRNO_Matrix& ToBuffer(gm::Buffer buffer, int type) const;

    // Column c (row r) of the matrix is the c-th (r-th) argument's X, Y, Z,
    // W: FromRows with the same four vectors gives the transpose of
    // FromColumns, and its fourth row is the translation row.
    template <qirno::detail::HasComponents<4> A, qirno::detail::HasComponents<4> B, qirno::detail::HasComponents<4> C,
              qirno::detail::HasComponents<4> D>
    QIRNO_Matrix& FromColumns(const A& a, const B& b, const C& c, const D& d) {
        Raw = {a.X, b.X, c.X, d.X, a.Y, b.Y, c.Y, d.Y, a.Z, b.Z, c.Z, d.Z, a.W, b.W, c.W, d.W};
        return *this;
    }
    template <qirno::detail::HasComponents<4> A, qirno::detail::HasComponents<4> B, qirno::detail::HasComponents<4> C,
              qirno::detail::HasComponents<4> D>
    QIRNO_Matrix& FromRows(const A& a, const B& b, const C& c, const D& d) {
        Raw = {a.X, a.Y, a.Z, a.W, b.X, b.Y, b.Z, b.W, c.X, c.Y, c.Z, c.W, d.X, d.Y, d.Z, d.W};
        return *this;
    }

    // ---- engine matrices (single precision, as the engine stores them)

    // The engine's left-handed look-at view from eye towards target.
    template <qirno::detail::HasComponents<3> E, qirno::detail::HasComponents<3> T, qirno::detail::HasComponents<3> U>
    QIRNO_Matrix& FromLookAt(const E& eye, const T& target, const U& up) {
        return from_look_at_(eye.X, eye.Y, eye.Z, target.X, target.Y, target.Z, up.X, up.Y, up.Z);
    }
    // A copy of the engine's current world, view or projection matrix.
    QIRNO_Matrix& FromWorld();
    QIRNO_Matrix& FromView();
    QIRNO_Matrix& FromProjection();
    // world x view x projection: a point goes through the world transform
    // first, then the view, then the projection.
    QIRNO_Matrix& FromWorldViewProjection();
    // Makes Raw (rounded to floats) the engine's current world, view or
    // projection matrix; later changes to this matrix do not reach it.
    const QIRNO_Matrix& ApplyWorld() const;
    const QIRNO_Matrix& ApplyView() const;
    const QIRNO_Matrix& ApplyProjection() const;

    // ---- Euler angles, determinant, inverse

    // The rotation of the upper-left 3x3 part as the angles (degrees) about X,
    // Y and Z that RotateEuler builds it from, each wrapped into [0, 360).
    // Within about 0.256 degrees of an X angle of +-90 the Y and Z turns can
    // no longer be told apart: Z is then 0 and Y carries both. Written into the
    // caller's array from index on, growing it where needed; returns it.
    std::vector<double>& ToEuler(std::vector<double>& angles, double index = 0.0) const;
    // Without an array: a new array of three zeros, then written from index on.
    std::vector<double> ToEuler(double index = 0.0) const;

    // Laplace's expansion by the 2x2 sub-determinants of rows 0 and 1 and of
    // rows 2 and 3. A determinant whose terms are all zero is +0.
    double Determinant() const;
    // The adjugate times 1 / Determinant(), from the same sub-determinants,
    // so the two agree to the bit. A singular matrix is not detected (callers
    // test Determinant() first): its inverse is infinities and NaN.
    QIRNO_Matrix Inverse() const;

    // ---- arithmetic

    // this x m1 x m2 x ...: this matrix's transform applies first.
    template <class... More>
    QIRNO_Matrix Mul(const QIRNO_Matrix& m, const More&... more) const {
        QIRNO_Matrix r = multiplied_(m.Raw);
        ((r = r.multiplied_(static_cast<const QIRNO_Matrix&>(more).Raw)), ...);
        return r;
    }
    QIRNO_Matrix MulComponentwise(const QIRNO_Matrix& m) const;
    QIRNO_Matrix AddComponentwise(const QIRNO_Matrix& m) const;
    // This matrix minus m.
    QIRNO_Matrix SubComponentwise(const QIRNO_Matrix& m) const;
    // Every element, translation row and last column included, times s.
    QIRNO_Matrix ScaleComponentwise(double s) const;
    QIRNO_Matrix Transpose() const;
    // What v's own Transform gives for this matrix: a QIRNO_Vec2 or
    // QIRNO_Vec3 as a point (single precision), a QIRNO_Vec4 with its own W.
    template <class V>
    auto Transform(const V& v) const {
        return v.Transform(Raw);
    }

    // ---- transform builders (angles in degrees)

    template <qirno::detail::HasComponents<3> V>
    QIRNO_Matrix Translate(const V& v) const {
        return Translate(v.X, v.Y, v.Z);
    }
    QIRNO_Matrix Translate(double x, double y, double z) const;
    QIRNO_Matrix TranslateX(double x) const { return Translate(x, 0.0, 0.0); }
    QIRNO_Matrix TranslateY(double y) const { return Translate(0.0, y, 0.0); }
    QIRNO_Matrix TranslateZ(double z) const { return Translate(0.0, 0.0, z); }

    // Turns about Y by y, then about X by x, then about Z by z (fixed axes).
    template <qirno::detail::HasComponents<3> V>
    QIRNO_Matrix RotateEuler(const V& v) const {
        return RotateEuler(v.X, v.Y, v.Z);
    }
    QIRNO_Matrix RotateEuler(double x, double y, double z) const;
    QIRNO_Matrix RotateX(double angle) const { return RotateEuler(angle, 0.0, 0.0); }
    QIRNO_Matrix RotateY(double angle) const { return RotateEuler(0.0, angle, 0.0); }
    QIRNO_Matrix RotateZ(double angle) const { return RotateEuler(0.0, 0.0, angle); }
    // By the quaternion's ToMatrix(), the quaternion not normalised.
    QIRNO_Matrix RotateQuat(const QIRNO_Quaternion& q) const;

    template <qirno::detail::HasComponents<3> V>
    QIRNO_Matrix Scale(const V& v) const {
        return Scale(v.X, v.Y, v.Z);
    }
    QIRNO_Matrix Scale(double x, double y, double z) const;
    QIRNO_Matrix ScaleX(double x) const { return Scale(x, 1.0, 1.0); }
    QIRNO_Matrix ScaleY(double y) const { return Scale(1.0, y, 1.0); }
    QIRNO_Matrix ScaleZ(double z) const { return Scale(1.0, 1.0, z); }

private:
    // Raw x e through the engine, written straight into the result: inline,
    // so that a product is one kernel with no identity filled in first.
    QIRNO_Matrix multiplied_(const std::array<double, 16>& e) const {
        QIRNO_Matrix r{Unset_{}};
        gm::detail::multiply(Raw.data(), e.data(), r.Raw.data());
        return r;
    }
    // Raw left unset, for a result that writes all 16 elements.
    struct Unset_ {};
    explicit QIRNO_Matrix(Unset_) {}
    QIRNO_Matrix& from_look_at_(double ex, double ey, double ez, double tx, double ty, double tz, double ux, double uy,
                                double uz);
};
