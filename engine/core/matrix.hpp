#pragma once

// The engine's matrix builtins. Matrices are 16 reals, element row * 4 +
// column, multiplying row vectors from the right, translation in elements 12,
// 13 and 14. The engine works in single precision: every input is rounded to
// a 32-bit float, every product and sum is formed in floats, and the results
// come back widened to reals. Angles are in degrees.

#include <array>
#include <cstddef>
#include <cstdint>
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
std::vector<double> matrix_build(double tx, double ty, double tz, double rx, double ry, double rz, double sx, double sy,
                                 double sz);
std::vector<double> matrix_build_identity();

// a * b: a's transform applies first, then b's. Either argument not 16 long
// is an engine error.
std::vector<double> matrix_multiply(std::span<const double> a, std::span<const double> b);

namespace detail {

// The length fault of the matrix builtins, kept out of line.
[[noreturn]] void throw_matrix_length(std::size_t size, const char* function, const char* argument);

// Four floats (four reals) as one value, so that a row of the matrix is
// rounded and multiplied lane by lane in a few vector instructions. Each lane
// rounds exactly as the scalar float operation does.
using Float4 = float __attribute__((vector_size(16)));
using Real4 = double __attribute__((vector_size(32)));

// Row `row` of m rounded to floats.
inline Float4 float_row(const double* m, int row) {
    Real4 r;
    __builtin_memcpy(&r, m + row * 4, sizeof r);
    return __builtin_convertvector(r, Float4);
}

// The product over 16 reals each that are known to be there: row r of the
// result is a[r][0] * b[0] + a[r][1] * b[1] + a[r][2] * b[2] + a[r][3] * b[3]
// in floats, summed from the left, so every lane rounds as the scalar sum
// term by term does. Both inputs are rounded before the first store, so out
// may be a or b.
inline void multiply(const double* a, const double* b, double* out) {
    const Float4 b0 = float_row(b, 0), b1 = float_row(b, 1), b2 = float_row(b, 2), b3 = float_row(b, 3);
    const Float4 a0 = float_row(a, 0), a1 = float_row(a, 1), a2 = float_row(a, 2), a3 = float_row(a, 3);
    const Float4 rows[4] = {a0, a1, a2, a3};
    Real4 result[4];
    for (int row = 0; row < 4; ++row) {
        const Float4 ar = rows[row];
        Float4 s = ar[0] * b0;
        s += ar[1] * b1;
        s += ar[2] * b2;
        s += ar[3] * b3;
        result[row] = __builtin_convertvector(s, Real4);
    }
    __builtin_memcpy(out, result, sizeof result);
}

// The vertex transform over 16 reals that are known to be there: in each
// column, x * m0 + y * m1 + z * m2 + m3 from the left, in floats. The w
// column comes along in the fourth lane and is dropped.
inline std::array<double, 3> transform_vertex(const double* m, double x, double y, double z) {
    const float vx = static_cast<float>(x), vy = static_cast<float>(y), vz = static_cast<float>(z);
    Float4 s = vx * float_row(m, 0);
    s += vy * float_row(m, 1);
    s += vz * float_row(m, 2);
    s += float_row(m, 3);
    return {s[0], s[1], s[2]};
}

} // namespace detail

// The point (x, y, z, 1) times m, without a divide by the resulting w. A
// matrix not 16 long is an engine error. Returns x', y', z'.
inline std::array<double, 3> matrix_transform_vertex(std::span<const double> m, double x, double y, double z) {
    if (m.size() != 16) {
        detail::throw_matrix_length(m.size(), "matrix_transform_vertex", "the matrix");
    }
    return detail::transform_vertex(m.data(), x, y, z);
}
// A matrix whose type says 16 needs no length check.
inline std::array<double, 3> matrix_transform_vertex(const std::array<double, 16>& m, double x, double y, double z) {
    return detail::transform_vertex(m.data(), x, y, z);
}

// The same product written into the caller's 16 reals, allocating nothing.
// out may be a or b: both are read before out is written.
inline void matrix_multiply(std::span<const double, 16> a, std::span<const double, 16> b, std::span<double, 16> out) {
    detail::multiply(a.data(), b.data(), out.data());
}

// A left-handed view matrix for an eye at (xfrom, yfrom, zfrom) looking at
// (xto, yto, zto): forward f = normalise(to - from), right r = normalise(up x
// f), up u = f x r, stored in columns 0, 1 and 2, with -r.eye, -u.eye and
// -f.eye in the translation row. The view looks along +z.
std::vector<double> matrix_build_lookat(double xfrom, double yfrom, double zfrom, double xto, double yto, double zto,
                                        double xup, double yup, double zup);

// Left-handed projections with depth 0 on the near plane and 1 on the far
// plane. Negative fov, aspect, width and height flip the matching axis.
// Perspective: ys = 1 / tan(fov_y / 2), xs = ys / aspect, w' = view z.
std::vector<double> matrix_build_projection_perspective_fov(double fov_y, double aspect, double znear, double zfar);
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

// Changes whenever a current matrix is stored (never 0): a draw that sees
// the same revision as the last one sees the same matrices.
std::uint64_t current_matrices_revision();

} // namespace detail

} // namespace gm
