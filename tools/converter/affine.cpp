/*
 * Does the converter's matrix work in double precision. An assimp matrix enters through
 * affine_from, is composed, inverted or compared, and can leave as a dual quaternion. As that form
 * holds no scale or mirroring, split_rigid first separates a matrix into a rotation and a rest.
 */
#include "tools/converter/affine.hpp"

#include <assimp/matrix4x4.h>

#include <algorithm>
#include <cmath>

namespace qirno_converter {

Affine affine_from(const aiMatrix4x4& matrix) {
    Affine a;
    // Each pointer starts a row of four adjacent floats, so index 3 is the translation column. The
    // bottom row is not read, which assumes an affine matrix.
    const float* row[3] = {&matrix.a1, &matrix.b1, &matrix.c1};
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) a.m[r][c] = row[r][c];
        a.t[r] = row[r][3];
    }
    return a;
}

Mat3d operator*(const Mat3d& a, const Mat3d& b) {
    Mat3d out{};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) out[r][c] = a[r][0] * b[0][c] + a[r][1] * b[1][c] + a[r][2] * b[2][c];
    return out;
}

Vec3d operator*(const Mat3d& m, const Vec3d& v) {
    return {m[0][0] * v[0] + m[0][1] * v[1] + m[0][2] * v[2], m[1][0] * v[0] + m[1][1] * v[1] + m[1][2] * v[2],
            m[2][0] * v[0] + m[2][1] * v[1] + m[2][2] * v[2]};
}

Vec3d operator*(const Affine& a, const Vec3d& p) {
    const Vec3d v = a.m * p;
    return {v[0] + a.t[0], v[1] + a.t[1], v[2] + a.t[2]};
}

// a(b(p)) = a.m b.m p + (a.m b.t + a.t), so the new translation is b.t moved as a point by a.
Affine operator*(const Affine& a, const Affine& b) { return {a.m * b.m, a * b.t}; }

Mat3d transpose(const Mat3d& m) {
    Mat3d out{};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) out[r][c] = m[c][r];
    return out;
}

double determinant(const Mat3d& m) {
    return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
           m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
}

namespace {

double frobenius(const Mat3d& m) {
    double sum = 0;
    for (const auto& row : m)
        for (const double v : row) sum += v * v;
    return std::sqrt(sum);
}

} // namespace

bool invert(const Mat3d& m, Mat3d& out) {
    const double det = determinant(m);
    const double size = frobenius(m);
    // The determinant grows with the cube of the scale, so the bound does too. A uniform scale of
    // 0.001 has determinant 1e-9 against a bound near 5e-21 and is still inverted. On failure out
    // is left untouched.
    if (!std::isfinite(det) || std::fabs(det) <= 1e-12 * size * size * size || det == 0.0)
        return false;
    const double k = 1.0 / det;
    // The rows of out are written while m is still being read, so the two must be different
    // objects.
    out[0] = {(m[1][1] * m[2][2] - m[1][2] * m[2][1]) * k, (m[0][2] * m[2][1] - m[0][1] * m[2][2]) * k,
              (m[0][1] * m[1][2] - m[0][2] * m[1][1]) * k};
    out[1] = {(m[1][2] * m[2][0] - m[1][0] * m[2][2]) * k, (m[0][0] * m[2][2] - m[0][2] * m[2][0]) * k,
              (m[0][2] * m[1][0] - m[0][0] * m[1][2]) * k};
    out[2] = {(m[1][0] * m[2][1] - m[1][1] * m[2][0]) * k, (m[0][1] * m[2][0] - m[0][0] * m[2][1]) * k,
              (m[0][0] * m[1][1] - m[0][1] * m[1][0]) * k};
    return true;
}

bool invert(const Affine& a, Affine& out) {
    Mat3d inverse;
    if (!invert(a.m, inverse))
        return false;
    // Solving p' = m p + t for p gives m^-1 p' - m^-1 t, hence the negated translation.
    const Vec3d t = inverse * a.t;
    out = {inverse, {-t[0], -t[1], -t[2]}};
    return true;
}

Vec3d normalized(const Vec3d& v) {
    const double length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    // Written as a negation so that a NaN length is caught along with zero; such a vector comes
    // back unchanged.
    if (!(length > 0.0) || !std::isfinite(length))
        return v;
    return {v[0] / length, v[1] / length, v[2] / length};
}

RigidSplit split_rigid(const Mat3d& m) {
    RigidSplit split;
    split.rest = m;
    Mat3d x = m;
    Mat3d inverse;
    if (!invert(x, inverse))
        return split;
    // Newton's iteration towards the polar factor, scaled so that large and
    // small scales converge as fast as unit ones
    for (int step = 0; step < 64; ++step) {
        const Mat3d inverseT = transpose(inverse);
        // For 100 times the identity gamma is sqrt(0.01 / 100) = 0.01, and the step gives 0.5 * (1
        // + 1) = 1 on the diagonal, arriving at once.
        const double gamma = std::sqrt(frobenius(inverse) / frobenius(x));
        Mat3d next{};
        double change = 0;
        for (int r = 0; r < 3; ++r) {
            for (int c = 0; c < 3; ++c) {
                next[r][c] = 0.5 * (gamma * x[r][c] + inverseT[r][c] / gamma);
                change = std::max(change, std::fabs(next[r][c] - x[r][c]));
            }
        }
        x = next;
        // The invert call also refreshes inverse for the next pass, so it has to follow the
        // assignment to x.
        if (change <= 1e-15 || !invert(x, inverse))
            break;
    }
    // Negating all three rows flips the sign of a 3 x 3 determinant. For diag(-2, 1, 1) the
    // iteration reaches diag(-1, 1, 1), which becomes the rotation diag(1, -1, -1) with rest
    // diag(-2, -1, -1).
    if (determinant(x) < 0.0) {
        for (auto& row : x)
            for (double& v : row) v = -v;
    }
    split.rotation = x;
    // The transpose serves as the inverse because x is orthogonal by now.
    split.rest = transpose(x) * m;
    return split;
}

bool is_rotation(const Mat3d& m, double tolerance) {
    const Mat3d product = transpose(m) * m;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            if (!(std::fabs(product[r][c] - (r == c ? 1.0 : 0.0)) <= tolerance))
                return false;
    // Mirrors pass the orthogonality test as well; the determinant tells them apart.
    return determinant(m) > 0.0;
}

double difference(const Affine& a, const Affine& b) {
    double most = 0;
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) most = std::max(most, std::fabs(a.m[r][c] - b.m[r][c]));
        most = std::max(most, std::fabs(a.t[r] - b.t[r]));
    }
    return most;
}

bool close(const Affine& a, const Affine& b) {
    // Starting at 1 makes the tolerance absolute for small transforms: 1e-6 up to size 1, but 5e-4
    // when a translation reaches 500.
    double size = 1;
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) size = std::max({size, std::fabs(a.m[r][c]), std::fabs(b.m[r][c])});
        size = std::max({size, std::fabs(a.t[r]), std::fabs(b.t[r])});
    }
    return difference(a, b) <= 1e-6 * size;
}

Mat3d normal_matrix(const Mat3d& m) {
    // the cofactors, the rows' cross products: det(m) times the inverse
    // transpose, so the sign of det(m) makes it a positive multiple
    const auto cross = [](const Vec3d& a, const Vec3d& b) -> Vec3d {
        return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
    };
    Mat3d out = {cross(m[1], m[2]), cross(m[2], m[0]), cross(m[0], m[1])};
    // diag(2, 1, 1) gives diag(1, 2, 2), twice its inverse transpose. Under mirroring the factor
    // would be negative and the normals would point to the wrong side without this flip.
    if (determinant(m) < 0.0) {
        for (auto& row : out)
            for (double& v : row) v = -v;
    }
    return out;
}

QIRNO_Quaternion to_quaternion(const Mat3d& r) {
    // the largest of the four squared components first, so that nothing
    // divides by a small number
    const double trace = r[0][0] + r[1][1] + r[2][2];
    double x, y, z, w;
    // A rotation's trace is 4w^2 - 1, so here w^2 exceeds 1/4 and s exceeds 2. Otherwise the
    // largest diagonal element picks the largest of x, y and z, whose square is then at least 1/4.
    // A quarter turn about Z has trace 1, s = 2.83 and w = z = 0.707.
    if (trace > 0.0) {
        const double s = std::sqrt(trace + 1.0) * 2.0;
        w = 0.25 * s;
        x = (r[2][1] - r[1][2]) / s;
        y = (r[0][2] - r[2][0]) / s;
        z = (r[1][0] - r[0][1]) / s;
    } else if (r[0][0] > r[1][1] && r[0][0] > r[2][2]) {
        const double s = std::sqrt(1.0 + r[0][0] - r[1][1] - r[2][2]) * 2.0;
        w = (r[2][1] - r[1][2]) / s;
        x = 0.25 * s;
        y = (r[0][1] + r[1][0]) / s;
        z = (r[0][2] + r[2][0]) / s;
    } else if (r[1][1] > r[2][2]) {
        const double s = std::sqrt(1.0 + r[1][1] - r[0][0] - r[2][2]) * 2.0;
        w = (r[0][2] - r[2][0]) / s;
        x = (r[0][1] + r[1][0]) / s;
        y = 0.25 * s;
        z = (r[1][2] + r[2][1]) / s;
    } else {
        const double s = std::sqrt(1.0 + r[2][2] - r[0][0] - r[1][1]) * 2.0;
        w = (r[1][0] - r[0][1]) / s;
        x = (r[0][2] + r[2][0]) / s;
        y = (r[1][2] + r[2][1]) / s;
        z = 0.25 * s;
    }
    const double length = std::sqrt(x * x + y * y + z * z + w * w);
    // A length of zero or one that is not finite falls back to the identity rotation.
    if (!(length > 0.0) || !std::isfinite(length))
        return {0, 0, 0, 1};
    return {x / length, y / length, z / length, w / length};
}

// Expects a proper rotation, such as the one split_rigid returns; nothing here checks it.
QIRNO_DualQuaternion to_dual_quaternion(const Mat3d& rotation, const Vec3d& translation) {
    QIRNO_DualQuaternion dq;
    dq.FromTranslationRotation(QIRNO_Vec3(translation[0], translation[1], translation[2]), to_quaternion(rotation));
    return dq;
}

} // namespace qirno_converter
