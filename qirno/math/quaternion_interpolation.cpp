#include "qirno/math/quaternion.hpp"

#include "engine/core/math.hpp"

#include <cmath>

QIRNO_Quaternion QIRNO_Quaternion::Lerp(const QIRNO_Quaternion& q, double t) const {
    return {gm::lerp(X, q.X, t), gm::lerp(Y, q.Y, t), gm::lerp(Z, q.Z, t), gm::lerp(W, q.W, t)};
}

QIRNO_Quaternion QIRNO_Quaternion::Slerp(const QIRNO_Quaternion& q, double t) const {
    const double lp = LengthSqr();
    const double lr = q.LengthSqr();
    if (lp == 0.0 || lr == 0.0) {
        return Lerp(q, t);
    }
    const double ip = 1.0 / gm::sqrt(lp);
    const double ir = 1.0 / gm::sqrt(lr);
    // the cosine of the arc from the raw dot product, so that the arccosine
    // need not wait for both quaternions to be scaled first
    double d = (X * q.X + Y * q.Y + Z * q.Z + W * q.W) * (ip * ir);
    // q and -q are the same rotation: take the one on the shorter arc. The
    // sign goes into r's factor (a product with -1 is exact) rather than
    // into a branch, which random rotations would mispredict half the time.
    const double side = gm::real_lt(d, 0.0) ? -1.0 : 1.0;
    d *= side;
    const double rs = ir * side;
    // nearly equal rotations: the sine ratio below would lose its precision
    if (d > 0.9995 && gm::real_gt(d, 0.9995)) {
        return Scale(ip).Lerp(q.Scale(rs), t);
    }
    const double theta0 = gm::arccos(d);
    // sin(theta0) is sqrt(1 - d^2), here never near 0, and needs no second
    // trip through the sine; factored, 1 - d loses nothing to cancellation.
    // Its reciprocal is ready before the sine of theta below is.
    const double inverseSinTheta0 = 1.0 / std::sqrt((1.0 - d) * (1.0 + d));
    double sinTheta = 0.0, cosTheta = 0.0;
    gm::sincos(theta0 * t, sinTheta, cosTheta);
    const double s2 = sinTheta * inverseSinTheta0;
    const double s1 = cosTheta - d * s2;
    // each quaternion's scale to unit length folded into its weight
    const double w1 = s1 * ip;
    const double w2 = s2 * rs;
    return {X * w1 + q.X * w2, Y * w1 + q.Y * w2, Z * w1 + q.Z * w2, W * w1 + q.W * w2};
}
