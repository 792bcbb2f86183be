#include "qirno/collision/frustum_collider.hpp"

#include "qirno/collision/collision_math.hpp"
#include "qirno/collision/debug_lines.hpp"
#include "qirno/collision/sphere_collider.hpp"
#include "qirno/core/exception.hpp"

#include <cmath>
#include <string>

QIRNO_FrustumCollider::QIRNO_FrustumCollider() {
    inherit_(ClassRecord_);
    for (auto& p : Planes) p = std::make_shared<QIRNO_PlaneCollider>();
}

void QIRNO_FrustumCollider::plane_missing_(std::size_t index) {
    throw QIRNO_Exception("QIRNO_FrustumCollider.Planes[" + std::to_string(index) + "] is undefined!");
}

QIRNO_FrustumCollider& QIRNO_FrustumCollider::FromViewProjectionMatrix(std::span<const double> m) {
    if (m.size() < 16)
        throw QIRNO_OutOfRangeException(
            "QIRNO_FrustumCollider.FromViewProjectionMatrix: a matrix needs 16 reals, got " + std::to_string(m.size()) +
            "!");
    // every plane must be there before the first changes
    for (std::size_t i = 0; i < Planes.size(); ++i) plane_(i);

    const QIRNO_Vec3 c0(m[0], m[4], m[8]);
    const QIRNO_Vec3 c1(m[1], m[5], m[9]);
    const QIRNO_Vec3 c2(m[2], m[6], m[10]);
    const QIRNO_Vec3 c3(m[3], m[7], m[11]);
    const std::array<QIRNO_Vec3, 6> normals{c3.Add(c0), c3.Sub(c0), c3.Sub(c1), c3.Add(c1), c2, c3.Sub(c2)};
    const std::array<double, 6> distances{m[15] + m[12], m[15] - m[12], m[15] - m[13],
                                          m[15] + m[13], m[14],         m[15] - m[14]};
    for (std::size_t i = 0; i < Planes.size(); ++i) {
        // a zero normal divides by zero on purpose: that plane then rejects nothing
        const double s = 1.0 / qirno::detail::length_of(normals[i]);
        Planes[i]->Normal = std::make_shared<QIRNO_Vec3>(normals[i].Scale(s));
        Planes[i]->Distance = distances[i] * s;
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
    const QIRNO_Vec3 s = p.Scale(-a.Distance).Sub(q.Scale(b.Distance)).Sub(r.Scale(c.Distance));
    return s.Scale(1.0 / na.Dot(p));
}

std::array<QIRNO_Vec3, 8> QIRNO_FrustumCollider::GetCorners() const {
    const QIRNO_PlaneCollider& left = plane_(0);
    const QIRNO_PlaneCollider& right = plane_(1);
    const QIRNO_PlaneCollider& top = plane_(2);
    const QIRNO_PlaneCollider& bottom = plane_(3);
    const QIRNO_PlaneCollider& nearPlane = plane_(4);
    const QIRNO_PlaneCollider& farPlane = plane_(5);
    return {intersectPlanes_(nearPlane, top, left),    intersectPlanes_(nearPlane, top, right),
            intersectPlanes_(nearPlane, bottom, left), intersectPlanes_(nearPlane, bottom, right),
            intersectPlanes_(farPlane, top, left),     intersectPlanes_(farPlane, top, right),
            intersectPlanes_(farPlane, bottom, left),  intersectPlanes_(farPlane, bottom, right)};
}

bool QIRNO_FrustumCollider::TestPoint(const QIRNO_Vec3& point) const {
    if (qirno::detail::has_nan(point))
        return false;
    for (std::size_t i = 0; i < Planes.size(); ++i) {
        const QIRNO_PlaneCollider& p = plane_(i);
        if (gm::real_lt(point.Dot(p.normal()) + p.Distance, 0.0))
            return false;
    }
    return true;
}

QIRNO_FrustumCollider& QIRNO_FrustumCollider::DrawDebug(double colour, double alpha) {
    qirno::detail::box_edges_submit(GetCorners(), colour, alpha);
    return *this;
}
