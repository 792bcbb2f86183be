#pragma once

// The engine's matrix builtins. Matrices are 16 reals, element row * 4 +
// column, multiplying row vectors from the right, translation in elements 12,
// 13 and 14. The engine works in single precision: every input is rounded to
// a 32-bit float, every product and sum is formed in floats, and the results
// come back widened to reals. Angles are in degrees.

#include <array>
#include <span>
#include <vector>

namespace gm {

// Matrix types of matrix_get and matrix_set.
inline constexpr int matrix_view = 0;
inline constexpr int matrix_projection = 1;
inline constexpr int matrix_world = 2;

// Scale by (sx, sy, sz), then rotate by ry about Y, then rx about X, then rz
// about Z (fixed axes), then translate by (tx, ty, tz). The rotation is the
// product Ry * Rx * Rz. Positive angles turn against the right-handed sense:
// Rx maps (0, 1, 0) to (0, cos, -sin), Ry maps (1, 0, 0) to (cos, 0, sin) and
// Rz maps (1, 0, 0) to (cos, -sin, 0).
std::vector<double> matrix_build(double tx, double ty, double tz, double rx, double ry, double rz, double sx,
                                 double sy, double sz);
std::vector<double> matrix_build_identity();

// a * b: a's transform applies first, then b's. Either argument not 16 long
// is an engine error.
std::vector<double> matrix_multiply(std::span<const double> a, std::span<const double> b);

// The point (x, y, z, 1) times m, without a divide by the resulting w. A
// matrix not 16 long is an engine error. Returns x', y', z'.
std::array<double, 3> matrix_transform_vertex(std::span<const double> m, double x, double y, double z);

// A left-handed view matrix for an eye at (xfrom, yfrom, zfrom) looking at
// (xto, yto, zto): forward f = normalise(to - from), right r = normalise(up x
// f), up u = f x r, stored in columns 0, 1 and 2, with -r.eye, -u.eye and
// -f.eye in the translation row. The view looks along +z.
std::vector<double> matrix_build_lookat(double xfrom, double yfrom, double zfrom, double xto, double yto,
                                        double zto, double xup, double yup, double zup);

// Left-handed projections with depth 0 on the near plane and 1 on the far
// plane. Negative fov, aspect, width and height flip the matching axis.
// Perspective: ys = 1 / tan(fov_y / 2), xs = ys / aspect, w' = view z.
std::vector<double> matrix_build_projection_perspective_fov(double fov_y, double aspect, double znear,
                                                            double zfar);
// Orthographic over a width x height window centred on the view axis.
std::vector<double> matrix_build_projection_ortho(double width, double height, double znear, double zfar);

// The current view, projection and world matrices, which every later draw
// uses. They start as identities. matrix_get returns a new array of the
// stored floats; matrix_set stores m rounded to floats. An unknown type, or
// an m not 16 long, is an engine error.
std::vector<double> matrix_get(int type);
void matrix_set(int type, std::span<const double> m);

namespace detail {

// The stored current matrix of a type, as the graphics layer uploads it.
// An unknown type is an engine error.
const std::array<float, 16>& current_matrix(int type);

// Puts every current matrix back to the identity (a new game, a test).
void reset_current_matrices();

} // namespace detail

} // namespace gm
