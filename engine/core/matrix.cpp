/*
 * Builds transform, view and projection matrices, multiplies them, and holds the current view,
 * projection and world matrices. Builders round their inputs with f32, compute in floats and widen
 * the result through to_reals. The current matrices are reached through slot, which checks the
 * type, and every write to them must also bump the revision, since that is how a reader notices a
 * change.
 */
#include "engine/core/matrix.hpp"

#include "engine/core/error.hpp"

#include <cmath>
#include <string>

namespace gm {

namespace {

using Float16 = std::array<float, 16>;

constexpr Float16 identity_raw{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// The view, projection and world matrices, indexed by matrix type.
std::array<Float16, 3> currentMatrices{identity_raw, identity_raw, identity_raw};
// Bumped by every store into them.
std::uint64_t currentMatricesRevision = 1;

float f32(double x) { return static_cast<float>(x); }

// Has to run before first<16>(), which is undefined on a span shorter than 16.
void check_length(std::span<const double> m, const char* function, const char* argument) {
    if (m.size() != 16) {
        detail::throw_matrix_length(m.size(), function, argument);
    }
}

Float16 to_floats(std::span<const double, 16> m) {
    Float16 r;
    for (std::size_t i = 0; i < 16; ++i) {
        r[i] = f32(m[i]);
    }
    return r;
}

std::vector<double> to_reals(const Float16& m) { return std::vector<double>(m.begin(), m.end()); }

// Returns the live storage, not a copy. A new matrix type needs a larger currentMatrices as well
// as a wider range here.
Float16& slot(int type, const char* function) {
    if (type < matrix_view || type > matrix_world) {
        throw Error(std::string(function) + ": unknown matrix type " + std::to_string(type));
    }
    return currentMatrices[static_cast<std::size_t>(type)];
}

struct Vec3f {
    float x, y, z;
};

Vec3f cross(Vec3f a, Vec3f b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
float dot(Vec3f a, Vec3f b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec3f normalise(Vec3f v) {
    const float len = std::sqrt(dot(v, v));
    return {v.x / len, v.y / len, v.z / len};
}

// A float, so that angle products are rounded in single precision; a double constant could change
// the last bits of the results.
constexpr float deg_to_rad = 3.14159265358979323846f / 180.0f;

} // namespace

std::vector<double> matrix_build(double tx, double ty, double tz, double rx, double ry, double rz, double sx, double sy,
                                 double sz) {
    const float a = f32(rx) * deg_to_rad, b = f32(ry) * deg_to_rad, c = f32(rz) * deg_to_rad;
    const float sa = std::sin(a), ca = std::cos(a);
    const float sb = std::sin(b), cb = std::cos(b);
    const float sc = std::sin(c), cc = std::cos(c);
    // R = Ry(b) * Rx(a) * Rz(c), written out.
    const float r[9] = {cb * cc + sa * sb * sc, sa * sb * cc - cb * sc, ca * sb, ca * sc, ca * cc, -sa,
                        sa * cb * sc - sb * cc, sb * sc + sa * cb * cc, ca * cb};
    // scale first: row i of S * R is row i of R times the scale along i
    const float s[3] = {f32(sx), f32(sy), f32(sz)};
    // Zeroing matters: elements 3, 7 and 11 are not written below and must be 0 for w to stay 1.
    Float16 m{};
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            // Only the upper three rows are scaled, so the translation is not. With no rotation,
            // scale (2, 3, 4) and translation (10, 20, 30), the diagonal is 2, 3, 4, 1 and
            // elements 12 to 14 are 10, 20, 30.
            m[row * 4 + col] = s[row] * r[row * 3 + col];
        }
    }
    m[12] = f32(tx);
    m[13] = f32(ty);
    m[14] = f32(tz);
    m[15] = 1.0f;
    return to_reals(m);
}

std::vector<double> matrix_build_identity() { return to_reals(identity_raw); }

std::vector<double> matrix_multiply(std::span<const double> a, std::span<const double> b) {
    check_length(a, "matrix_multiply", "the first matrix");
    check_length(b, "matrix_multiply", "the second matrix");
    std::vector<double> out(16);
    // The fixed-size spans select the three-argument overload in the header, which writes into
    // out.
    matrix_multiply(a.first<16>(), b.first<16>(), std::span<double, 16>(out.data(), 16));
    return out;
}

std::vector<double> matrix_build_lookat(double xfrom, double yfrom, double zfrom, double xto, double yto, double zto,
                                        double xup, double yup, double zup) {
    const Vec3f eye{f32(xfrom), f32(yfrom), f32(zfrom)};
    const Vec3f to{f32(xto), f32(yto), f32(zto)};
    const Vec3f up{f32(xup), f32(yup), f32(zup)};
    const Vec3f f = normalise({to.x - eye.x, to.y - eye.y, to.z - eye.z});
    // The target must differ from the eye and up must not be parallel to f; otherwise a zero
    // vector is normalised and 0 / 0 fills it with NaN.
    const Vec3f r = normalise(cross(up, f));
    // Needs no normalising, as f and r are perpendicular unit vectors.
    const Vec3f u = cross(f, r);
    // For an eye at (0, 0, -10) looking at the origin with up (0, 1, 0), r, u and f are the x, y
    // and z axes and -dot(f, eye) is 10, so the origin lands 10 units ahead.
    const Float16 m{r.x, u.x, f.x, 0.0f, r.y,          u.y,          f.y,          0.0f,
                    r.z, u.z, f.z, 0.0f, -dot(r, eye), -dot(u, eye), -dot(f, eye), 1.0f};
    return to_reals(m);
}

std::vector<double> matrix_build_projection_perspective_fov(double fov_y, double aspect, double znear, double zfar) {
    const float n = f32(znear), f = f32(zfar);
    const float ys = 1.0f / std::tan(f32(fov_y) * deg_to_rad * 0.5f);
    const float xs = ys / f32(aspect);
    const float depth = f / (f - n);
    Float16 m{};
    m[0] = xs;
    m[5] = ys;
    m[10] = depth;
    // Copies view z into w; element 15 stays 0, so w is z alone.
    m[11] = 1.0f;
    // Makes depth 0 at the near plane. With n = 1 and f = 101, depth is 1.01: z = 101 gives 102.01
    // - 1.01 = 101, and dividing by w = 101 gives 1.
    m[14] = -n * depth;
    return to_reals(m);
}

std::vector<double> matrix_build_projection_ortho(double width, double height, double znear, double zfar) {
    const float n = f32(znear), f = f32(zfar);
    Float16 m{};
    // Half the width maps to 1: for a width of 640, x = 320 gives 320 * 2 / 640.
    m[0] = 2.0f / f32(width);
    m[5] = 2.0f / f32(height);
    m[10] = 1.0f / (f - n);
    // Depth is (z - n) / (f - n), already 0 to 1 because w stays 1.
    m[14] = -n / (f - n);
    m[15] = 1.0f;
    return to_reals(m);
}

std::vector<double> matrix_get(int type) { return to_reals(slot(type, "matrix_get")); }

void matrix_set(int type, std::span<const double> m) {
    Float16& target = slot(type, "matrix_set");
    check_length(m, "matrix_set", "the matrix");
    // Reached only after both checks pass, so a refused call leaves the matrix and the revision as
    // they were.
    target = to_floats(m.first<16>());
    ++currentMatricesRevision;
}

namespace detail {

void throw_matrix_length(std::size_t size, const char* function, const char* argument) {
    throw Error(std::string(function) + ": " + argument + " is an array of " + std::to_string(size) +
                " elements; a matrix has 16");
}

// The reference follows later stores; a caller that needs the present values afterwards has to
// copy them.
const std::array<float, 16>& current_matrix(int type) { return slot(type, "current_matrix"); }

void reset_current_matrices() {
    currentMatrices = {identity_raw, identity_raw, identity_raw};
    // Bumped even when the matrices were already identities, since the revision counts stores, not
    // differences.
    ++currentMatricesRevision;
}

std::uint64_t current_matrices_revision() { return currentMatricesRevision; }

} // namespace detail

} // namespace gm
