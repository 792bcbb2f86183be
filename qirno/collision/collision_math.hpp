#pragma once

// Small helpers the collision shapes share: reading the vectors they hold,
// the library's tolerant test for zero, and lengths that stay defined for
// not-a-number components.

#include "qirno/math/vec3.hpp"

#include "engine/core/math.hpp"

#include <algorithm>
#include <cmath>
#include <memory>

namespace qirno::detail {

[[noreturn]] void collision_vector_missing(const char* owner, const char* member);

// The vector a shape or a ray holds; a null one (a member left or set to
// nothing) throws a QIRNO_Exception naming the owner and the member.
inline const QIRNO_Vec3& held_vector(const std::shared_ptr<QIRNO_Vec3>& vector, const char* owner, const char* member) {
    if (vector == nullptr)
        collision_vector_missing(owner, member);
    return *vector;
}

// qirno_cmp(x, 0), inline because the ray casts run it per axis: true when
// |x| <= eps * max(1, |x|) + 2 eps; false for NaN.
inline bool cmp_zero(double x) {
    const double a = std::fabs(x);
    const double scale = a > 1.0 ? a : 1.0;
    const double d = a - gm::math_epsilon * scale;
    // | rather than ||: the casts combine these without branches
    return (d == gm::math_epsilon) | (d - gm::math_epsilon <= gm::math_epsilon);
}

// qirno_cmp(a, b), inline for the box's cast, which asks it six times a hit.
inline bool cmp_near(double a, double b) {
    const double scale = gm::max(1.0, std::fabs(a), std::fabs(b));
    const double difference = std::fabs(a - b) - gm::math_epsilon * scale;
    return gm::real_le(difference, gm::math_epsilon);
}

inline bool has_nan(const QIRNO_Vec3& v) { return std::isnan(v.X) || std::isnan(v.Y) || std::isnan(v.Z); }

// The length, NaN for a vector with a NaN component instead of an error, so
// that a test fed not-a-number answers false rather than stopping the game.
inline double length_of(const QIRNO_Vec3& v) { return std::sqrt(v.LengthSqr()); }

// QIRNO_Vec3::Normalize, with a NaN vector coming back as it is. One test of
// the squared length serves both: it is above zero for every vector Normalize
// scales (infinities included) and not for the zero vector or a NaN, which
// come back unchanged; the ray casts run this per hit.
inline QIRNO_Vec3 normalized(const QIRNO_Vec3& v) {
    const double s = v.LengthSqr();
    return s > 0.0 ? v.Scale(1.0 / std::sqrt(s)) : v;
}

// normalized(v) for a v whose length is expected to be about 1 / k (k > 0),
// as a hit's normal is: while |v|^2 k^2 is within 2^-30 of 1, the first-order
// correction of k is within an ulp of 1 / |v| (the next term is below
// 2^-61), and it takes neither the square root nor the division that a hit
// would otherwise wait on. Any other v (zero, NaN, infinite, or far from the
// expected length) goes through normalized itself.
inline QIRNO_Vec3 normalized_near(const QIRNO_Vec3& v, double k) {
    const double s = v.LengthSqr();
    const double delta = s * k * k - 1.0;
    if (std::fabs(delta) <= 0x1p-30)
        return v.Scale(k * (1.0 - 0.5 * delta));
    return normalized(v);
}

// True when every component counts as zero by qirno_cmp: a direction along
// which nothing can be reached.
inline bool is_zero_direction(const QIRNO_Vec3& v) {
    // nothing above 3 epsilons counts as zero, so nearly every direction
    // leaves after one comparison, a branch that is as good as never taken
    const double largest = std::max(std::fabs(v.X), std::max(std::fabs(v.Y), std::fabs(v.Z)));
    if (largest > 4 * gm::math_epsilon)
        return false;
    return cmp_zero(v.X) && cmp_zero(v.Y) && cmp_zero(v.Z);
}

// The reciprocal of a ray direction's component for the slab test, or that
// of 0.00001, positive, in place of a component that counts as zero.
inline double slab_reciprocal(double component, bool zero) { return zero ? 100000.0 : 1.0 / component; }

} // namespace qirno::detail
