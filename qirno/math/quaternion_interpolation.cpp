#include "qirno/math/quaternion.hpp"

#include "engine/core/math.hpp"

QIRNO_Quaternion QIRNO_Quaternion::Lerp(const QIRNO_Quaternion& q, double t) const {
    return {gm::lerp(X, q.X, t), gm::lerp(Y, q.Y, t), gm::lerp(Z, q.Z, t), gm::lerp(W, q.W, t)};
}

QIRNO_Quaternion QIRNO_Quaternion::Slerp(const QIRNO_Quaternion& q, double t) const {
    const double lp = LengthSqr();
    const double lr = q.LengthSqr();
    if (lp == 0.0 || lr == 0.0) {
        return Lerp(q, t);
    }
    const QIRNO_Quaternion p = Scale(1.0 / gm::sqrt(lp));
    QIRNO_Quaternion r = q.Scale(1.0 / gm::sqrt(lr));

    double d = p.X * r.X + p.Y * r.Y + p.Z * r.Z + p.W * r.W;
    // q and -q are the same rotation: take the one on the shorter arc. (The
    // plain comparisons first are implied by the tolerant ones and spare
    // their calls on the common path.)
    if (d < 0.0 && gm::real_lt(d, 0.0)) {
        d = -d;
        r = r.Scale(-1.0);
    }
    // nearly equal rotations: the sine ratio below would lose its precision
    if (d > 0.9995 && gm::real_gt(d, 0.9995)) {
        return p.Lerp(r, t);
    }
    const double theta0 = gm::arccos(d);
    const double theta = theta0 * t;
    double sinTheta = 0.0, cosTheta = 0.0;
    gm::sincos(theta, sinTheta, cosTheta);
    const double s2 = sinTheta / gm::sin(theta0);
    const double s1 = cosTheta - d * s2;
    return {p.X * s1 + r.X * s2, p.Y * s1 + r.Y * s2, p.Z * s1 + r.Z * s2, p.W * s1 + r.W * s2};
}
