/*
 * Converts rotations between quaternions and axis-angle, Euler, look-direction and matrix forms.
 * The From methods overwrite this quaternion and return it; the getters and ToMatrix only read it.
 * They share one sign convention: from_axis_angle_ and FromEuler negate the half angle, GetAxis
 * negates it back, and FromLookRotation solves for the components that ToMatrix would turn into
 * its rows. A change of sign or layout in one of them has to be carried through the others.
 */
#include "qirno/math/quaternion.hpp"

#include "engine/core/math.hpp"
#include "engine/core/matrix.hpp"
#include "qirno/core/exception.hpp"

#include <string>

QIRNO_Quaternion& QIRNO_Quaternion::from_axis_angle_(double x, double y, double z, double angle) {
    // A turn of 90 about Z gives h = -45, so Z is about -0.7071 and W about 0.7071.
    const double h = -angle * 0.5;
    const double s = gm::dsin(h);
    X = x * s;
    Y = y * s;
    Z = z * s;
    W = gm::dcos(h);
    return *this;
}

QIRNO_Quaternion& QIRNO_Quaternion::FromEuler(double x, double y, double z) {
    const double hx = -x * 0.5;
    const double hy = -y * 0.5;
    const double hz = -z * 0.5;
    const double sz = gm::dsin(hz);
    const double cz = gm::dcos(hz);
    const double sx = gm::dsin(hx);
    const double cx = gm::dcos(hx);
    const double sy = gm::dsin(hy);
    const double cy = gm::dcos(hy);
    // (a, b, c, d) is the product of the Z and X rotations; Y comes last.
    const double a = cz * sx;
    const double b = sz * sx;
    const double c = sz * cx;
    const double d = cz * cx;
    X = a * cy - c * sy;
    Y = d * sy + b * cy;
    Z = c * cy + a * sy;
    W = d * cy - b * sy;
    return *this;
}

QIRNO_Quaternion& QIRNO_Quaternion::FromLookRotation(const QIRNO_Vec3& forward, const QIRNO_Vec3& up) {
    QIRNO_Vec3 f = forward.Clone();
    QIRNO_Vec3 u = up.Clone();
    // The zero test comes first, and the copies f and u take the changes. Past this point r, u and
    // f serve as the perpendicular unit rows of a rotation matrix.
    if (f.LengthSqr() == 0.0 || !f.Orthonormalize(u)) {
        *this = QIRNO_Quaternion();
        return *this;
    }
    const QIRNO_Vec3 r = u.Cross(f);

    // The rows r, u, f of the rotation matrix, converted through whichever of
    // the trace or the three diagonal terms is largest, so the divisor is
    // never small: the trace alone reaches zero for half turns.
    const double trace = 1.0 + r.X + u.Y + f.Z;
    const double xx = 1.0 + r.X - u.Y - f.Z;
    const double yy = 1.0 - r.X + u.Y - f.Z;
    const double zz = 1.0 - r.X - u.Y + f.Z;
    if (trace >= xx && trace >= yy && trace >= zz) {
        const double w = gm::sqrt(trace) * 0.5;
        const double k = 1.0 / (4.0 * w);
        // Differences of mirrored matrix elements isolate products with W: u.Z - f.Y is 4WX, so
        // dividing by 4W leaves X.
        X = (u.Z - f.Y) * k;
        Y = (f.X - r.Z) * k;
        Z = (r.Y - u.X) * k;
        W = w;
        return *this;
    }
    // Here a vector component is the divisor. Sums of mirrored elements give its products with the
    // other vector components, and a difference gives its product with W.
    if (xx >= yy && xx >= zz) {
        const double x = gm::sqrt(xx) * 0.5;
        const double k = 1.0 / (4.0 * x);
        X = x;
        Y = (r.Y + u.X) * k;
        Z = (f.X + r.Z) * k;
        W = (u.Z - f.Y) * k;
    } else if (yy >= zz) {
        const double y = gm::sqrt(yy) * 0.5;
        const double k = 1.0 / (4.0 * y);
        X = (r.Y + u.X) * k;
        Y = y;
        Z = (u.Z + f.Y) * k;
        W = (f.X - r.Z) * k;
    } else {
        const double z = gm::sqrt(zz) * 0.5;
        const double k = 1.0 / (4.0 * z);
        X = (f.X + r.Z) * k;
        Y = (u.Z + f.Y) * k;
        Z = z;
        W = (r.Y - u.X) * k;
    }
    // keep the scalar part non-negative, as the trace branch gives it
    if (W < 0.0) {
        *this = Scale(-1.0);
    }
    return *this;
}

// The cosine loses the sign of the angle: -90 about n reads back as 90, and GetAxis then returns
// -n, which is the same rotation.
double QIRNO_Quaternion::GetAngle() const { return gm::radtodeg(2.0 * gm::arccos(W)); }

QIRNO_Vec3 QIRNO_Quaternion::GetAxis() const {
    // The sine comes from W alone, so the axis has unit length only when the quaternion does.
    const double s = gm::sin(gm::arccos(W));
    if (s == 0.0) {
        return {0.0, 0.0, 0.0};
    }
    // the stored vector part is the axis times sin(-angle / 2)
    const double k = -1.0 / s;
    return {X * k, Y * k, Z * k};
}

std::vector<double>& QIRNO_Quaternion::ToMatrix(std::vector<double>& matrix, double index) const {
    // Written as a negated range test so that NaN fails too. It must precede the cast, which is
    // undefined for values the integer type cannot hold; a fraction is cut off, so 2.7 becomes 2.
    if (!(index >= 0.0 && index <= 2147483647.0)) {
        throw QIRNO_OutOfRangeException("ToMatrix: matrix index " + std::to_string(index) +
                                        " is negative, NaN or too large");
    }
    const auto i = static_cast<std::size_t>(index);
    if (matrix.size() < i + 11) {
        matrix.resize(i + 11, 0.0);
    }
    const double x = X;
    const double y = Y;
    const double z = Z;
    const double w = W;
    const double xx = x * x;
    const double yy = y * y;
    const double zz = z * z;
    // Taken after the resize, which may move the storage.
    double* m = matrix.data() + i;
    // For the 90 degree turn about Z, (0, 0, -0.7071, 0.7071), elements 0 and 5 become 0, element
    // 1 becomes -1, element 4 becomes 1 and element 10 stays 1.
    m[0] = 1.0 - 2.0 * (yy + zz);
    m[1] = 2.0 * (x * y + w * z);
    m[2] = 2.0 * (x * z - w * y);
    m[4] = 2.0 * (x * y - w * z);
    m[5] = 1.0 - 2.0 * (xx + zz);
    m[6] = 2.0 * (y * z + w * x);
    m[8] = 2.0 * (x * z + w * y);
    m[9] = 2.0 * (y * z - w * x);
    m[10] = 1.0 - 2.0 * (xx + yy);
    return matrix;
}

std::vector<double> QIRNO_Quaternion::ToMatrix() const {
    // The identity supplies the last row and column, which the call below does not write.
    std::vector<double> matrix = gm::matrix_build_identity();
    ToMatrix(matrix, 0.0);
    return matrix;
}
