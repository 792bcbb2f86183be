/*
 * Holds a frustum as six planes and derives point tests and corners from them. A point is on the
 * inner side of a plane when its dot product with Normal, plus Distance, is not negative, so the
 * normals point inwards. FromViewProjectionMatrix sets the planes in the order left, right, top,
 * bottom, near, far, and GetCorners relies on that order when it intersects them in threes for
 * DrawDebug.
 */
#include "qirno/collision/frustum_collider.hpp"

#include "qirno/collision/collision_math.hpp"
#include "qirno/collision/debug_lines.hpp"
#include "qirno/collision/sphere_collider.hpp"
#include "qirno/core/exception.hpp"

#include <cmath>
#include <string>

namespace {

// Six vectors of one block, each shared on its own by the plane it is given to.
std::shared_ptr<std::array<QIRNO_Vec3, 6>> normal_block(const std::array<QIRNO_Vec3, 6>& normals) {
    return std::make_shared<std::array<QIRNO_Vec3, 6>>(normals);
}

} // namespace

QIRNO_FrustumCollider::QIRNO_FrustumCollider()
    : planeBlock_(std::make_shared<std::array<QIRNO_PlaneCollider, 6>>()),
      normalBlock_(normal_block({QIRNO_Vec3(0.0, 0.0, 1.0), QIRNO_Vec3(0.0, 0.0, 1.0), QIRNO_Vec3(0.0, 0.0, 1.0),
                                 QIRNO_Vec3(0.0, 0.0, 1.0), QIRNO_Vec3(0.0, 0.0, 1.0), QIRNO_Vec3(0.0, 0.0, 1.0)})) {
    inherit_(ClassRecord_);
    for (std::size_t i = 0; i < Planes.size(); ++i) {
        // This pointer refers to one element but shares ownership of the whole block, so a caller
        // that keeps a single plane keeps all six alive.
        Planes[i] = std::shared_ptr<QIRNO_PlaneCollider>(planeBlock_, &(*planeBlock_)[i]);
        Planes[i]->Normal = std::shared_ptr<QIRNO_Vec3>(normalBlock_, &(*normalBlock_)[i]);
    }
}

void QIRNO_FrustumCollider::plane_missing_(std::size_t index) {
    throw QIRNO_Exception("QIRNO_FrustumCollider.Planes[" + std::to_string(index) + "] is undefined!");
}

QIRNO_FrustumCollider& QIRNO_FrustumCollider::FromViewProjectionMatrix(std::span<const double> m) {
    // Only the first 16 reals are read; a longer span is accepted.
    if (m.size() < 16)
        throw QIRNO_OutOfRangeException(
            "QIRNO_FrustumCollider.FromViewProjectionMatrix: a matrix needs 16 reals, got " + std::to_string(m.size()) +
            "!");
    // every plane must be there before the first changes
    for (std::size_t i = 0; i < Planes.size(); ++i) plane_(i);

    // Gathers the factors of each clip coordinate: for a point p, c0·p + m[12] is its clip x, and
    // c1, c2 and c3 give y, z and w in the same way.
    const QIRNO_Vec3 c0(m[0], m[4], m[8]);
    const QIRNO_Vec3 c1(m[1], m[5], m[9]);
    const QIRNO_Vec3 c2(m[2], m[6], m[10]);
    const QIRNO_Vec3 c3(m[3], m[7], m[11]);
    // The planes state -w <= x <= w, -w <= y <= w and 0 <= z <= w. With the identity matrix, left
    // becomes normal (1, 0, 0) and distance 1, meaning x >= -1, while near and far bound z to
    // 0..1.
    const std::array<QIRNO_Vec3, 6> normals{c3.Add(c0), c3.Sub(c0), c3.Sub(c1), c3.Add(c1), c2, c3.Sub(c2)};
    const std::array<double, 6> distances{m[15] + m[12], m[15] - m[12], m[15] - m[13],
                                          m[15] + m[13], m[14],         m[15] - m[14]};
    std::array<QIRNO_Vec3, 6> units;
    std::array<double, 6> scales;
    for (std::size_t i = 0; i < Planes.size(); ++i) {
        // a zero normal divides by zero on purpose: that plane then rejects nothing
        scales[i] = 1.0 / qirno::detail::length_of(normals[i]);
        units[i] = normals[i].Scale(scales[i]);
    }
    // A new block rather than a write into the old one, so a normal that a caller still holds
    // keeps its values; the plane objects themselves are updated in place.
    normalBlock_ = normal_block(units);
    for (std::size_t i = 0; i < Planes.size(); ++i) {
        Planes[i]->Normal = std::shared_ptr<QIRNO_Vec3>(normalBlock_, &(*normalBlock_)[i]);
        // The distance takes the same factor as its normal, or the plane would move: normal (0, 0,
        // 2) with distance 6 becomes (0, 0, 1) with 3, both meaning z = -3.
        Planes[i]->Distance = distances[i] * scales[i];
    }
    return *this;
}

QIRNO_Vec3 QIRNO_FrustumCollider::intersectPlanes_(const QIRNO_PlaneCollider& a, const QIRNO_PlaneCollider& b,
                                                   const QIRNO_PlaneCollider& c) {
    const QIRNO_Vec3& na = a.normal();
    const QIRNO_Vec3& nb = b.normal();
    const QIRNO_Vec3& nc = c.normal();
    const QIRNO_Vec3 p = nb.Cross(nc);
    const QIRNO_Vec3 q = nc.Cross(na);
    const QIRNO_Vec3 r = na.Cross(nb);
    // Solves n·x = -Distance for three planes at once by cross products. Normals along X, Y and Z
    // with distances 1, -2 and -3 give (-1, 2, 3) over a divisor of 1.
    const QIRNO_Vec3 s = p.Scale(-a.Distance).Sub(q.Scale(b.Distance)).Sub(r.Scale(c.Distance));
    // The divisor is zero when the normals lie in one plane, as when two are parallel; the result
    // is then not a finite point. The planes as constructed, all with one normal, are such a case.
    return s.Scale(1.0 / na.Dot(p));
}

std::array<QIRNO_Vec3, 8> QIRNO_FrustumCollider::GetCorners() const {
    const QIRNO_PlaneCollider& left = plane_(0);
    const QIRNO_PlaneCollider& right = plane_(1);
    const QIRNO_PlaneCollider& top = plane_(2);
    const QIRNO_PlaneCollider& bottom = plane_(3);
    const QIRNO_PlaneCollider& nearPlane = plane_(4);
    const QIRNO_PlaneCollider& farPlane = plane_(5);
    // The index bits mean right, bottom and far, as box_edges_submit needs: for the identity
    // matrix, corner 3 is near, bottom and right, (1, -1, 0).
    return {intersectPlanes_(nearPlane, top, left),    intersectPlanes_(nearPlane, top, right),
            intersectPlanes_(nearPlane, bottom, left), intersectPlanes_(nearPlane, bottom, right),
            intersectPlanes_(farPlane, top, left),     intersectPlanes_(farPlane, top, right),
            intersectPlanes_(farPlane, bottom, left),  intersectPlanes_(farPlane, bottom, right)};
}

bool QIRNO_FrustumCollider::TestPoint(const QIRNO_Vec3& point) const {
    if (qirno::detail::has_nan(point))
        return false;
    // One rejecting plane settles it: under the identity matrix (0, 0, 2) gives -2 + 1 = -1 at the
    // far plane and is outside.
    return !any_plane_(
        [&](const QIRNO_Vec3& normal, double distance) { return gm::real_lt(point.Dot(normal) + distance, 0.0); });
}

QIRNO_FrustumCollider& QIRNO_FrustumCollider::DrawDebug(double colour, double alpha) {
    qirno::detail::box_edges_submit(GetCorners(), colour, alpha);
    return *this;
}
