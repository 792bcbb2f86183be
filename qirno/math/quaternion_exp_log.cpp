/*
 * Converts between a quaternion and its logarithm, with Sinc handling the division of a sine by a
 * small angle for both directions. Exp and Log pass it angles that are not negative.
 */
#include "qirno/math/quaternion.hpp"

#include "engine/core/math.hpp"

double QIRNO_Quaternion::Sinc(double x) const {
    if (x < gm::math_get_epsilon()) {
        return 1.0;
    }
    return gm::sin(x) / x;
}

QIRNO_Quaternion QIRNO_Quaternion::Exp() const {
    const double angle = gm::sqrt(X * X + Y * Y + Z * Z);
    const double e = gm::exp(W);
    // Sinc supplies sin |v| / |v|, so a zero vector part needs no branch: (0, 0, 0, 0) gives s = 1
    // and the identity.
    const double s = e * Sinc(angle);
    return {X * s, Y * s, Z * s, e * gm::cos(angle)};
}

QIRNO_Quaternion QIRNO_Quaternion::Log() const {
    const double length = Length();
    if (length == 0.0) {
        return {0.0, 0.0, 0.0, 0.0};
    }
    const double g = gm::ln(length);
    const double a = gm::arccos(W / length);
    // With W / length this close to 1 the vector part is dropped and only the logarithm of the
    // length remains.
    if (a < gm::math_get_epsilon()) {
        return {0.0, 0.0, 0.0, g};
    }
    const double sinc = Sinc(a);
    if (sinc == 0.0) {
        // near a half turn the sine snaps to 0 and no longer carries |v|:
        // take the direction from the vector part itself
        const double v = gm::sqrt(X * X + Y * Y + Z * Z);
        if (v == 0.0) {
            return {a, 0.0, 0.0, g};
        }
        const double m = a / v;
        return {X * m, Y * m, Z * m, g};
    }
    // The length times sin(a) is |v|, so m equals a / |v|. For (2, 0, 0, 0), a is pi / 2 and m is
    // pi / 4, which makes X pi / 2.
    const double m = (1.0 / length) / sinc;
    return {X * m, Y * m, Z * m, g};
}
