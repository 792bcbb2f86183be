#pragma once

#include "qirno/math/dual_quaternion.hpp"

#include <assimp/matrix4x4.h>

#include <array>

namespace qirno_converter {

using Vec3d = std::array<double, 3>;
// Rows of a 3 x 3 matrix that acts on column vectors, as assimp's do.
using Mat3d = std::array<Vec3d, 3>;

inline constexpr Mat3d identity3 = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};

// An affine transform in double precision: p' = m p + t.
struct Affine {
    Mat3d m = identity3;
    Vec3d t = {0, 0, 0};
};

Affine affine_from(const aiMatrix4x4& matrix);
// a * b: b applies first.
Affine operator*(const Affine& a, const Affine& b);
Mat3d operator*(const Mat3d& a, const Mat3d& b);
Vec3d operator*(const Mat3d& m, const Vec3d& v);
Vec3d operator*(const Affine& a, const Vec3d& p);
Mat3d transpose(const Mat3d& m);
double determinant(const Mat3d& m);
// The inverse, or nothing when the matrix is singular (its determinant
// vanishes next to the cube of its size).
bool invert(const Mat3d& m, Mat3d& out);
bool invert(const Affine& a, Affine& out);
Vec3d normalized(const Vec3d& v);

// A matrix split into a rotation and what remains: m = rotation * rest.
// The rotation is the closest one to m (its polar factor), turned by half a
// revolution about every axis at once when m mirrors, so that it is always a
// proper rotation and the rest carries the mirroring; rest is then the
// symmetric stretch (negated under mirroring). A singular m keeps no
// rotation: the identity, and m as the rest.
struct RigidSplit {
    Mat3d rotation = identity3;
    Mat3d rest = identity3;
};
RigidSplit split_rigid(const Mat3d& m);

// True when m is a proper rotation within `tolerance` on every element of
// m^T m - I.
bool is_rotation(const Mat3d& m, double tolerance);
// The largest element of |a - b|, over the matrix and the translation.
double difference(const Affine& a, const Affine& b);
// True when a and b differ by no more than a millionth of their largest
// element (or of 1, whichever is larger) anywhere.
bool close(const Affine& a, const Affine& b);
// The matrix that turns normals as m turns the surface: the inverse
// transpose, up to a positive factor (so it stays defined when m is
// singular). Normals it gives need normalising.
Mat3d normal_matrix(const Mat3d& m);

// The rigid transform of a rotation matrix and a translation.
QIRNO_DualQuaternion to_dual_quaternion(const Mat3d& rotation, const Vec3d& translation);
// A unit quaternion (X, Y, Z, W) of a rotation matrix.
QIRNO_Quaternion to_quaternion(const Mat3d& rotation);

} // namespace qirno_converter
