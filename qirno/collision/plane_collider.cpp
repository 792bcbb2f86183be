/*
 * Point queries here rest on the signed distance, while box and sphere tests are passed to the
 * other shape; the sphere answers by calling back GetClosestPoint.
 */
#include "qirno/collision/plane_collider.hpp"

#include "qirno/collision/collision_math.hpp"
#include "qirno/collision/ray.hpp"
#include "qirno/core/compare.hpp"

#include <cmath>

QIRNO_PlaneCollider::QIRNO_PlaneCollider(std::shared_ptr<QIRNO_Vec3> normal, double distance)
    : Normal(normal ? std::move(normal) : std::make_shared<QIRNO_Vec3>(0.0, 0.0, 1.0)), Distance(distance) {
    inherit_(ClassRecord_);
}

QIRNO_PlaneCollider::QIRNO_PlaneCollider(const QIRNO_Vec3& normal, double distance)
    : QIRNO_PlaneCollider(std::make_shared<QIRNO_Vec3>(normal), distance) {}

QIRNO_Vec3 QIRNO_PlaneCollider::GetClosestPoint(const QIRNO_Vec3& point) const {
    // With unit normal (0, 0, 1) and Distance 2, a point at z = 5 has d = 3 and moves down to z =
    // 2.
    return point.Sub(normal().Scale(getPointDistance_(point)));
}

bool QIRNO_PlaneCollider::TestAABB(const QIRNO_Collider& box) const { return box.TestPlane(*this); }

bool QIRNO_PlaneCollider::TestPlane(const QIRNO_Collider& plane) const {
    const auto& other = qirno::detail::collider_as<QIRNO_PlaneCollider>(plane, "QIRNO_PlaneCollider.TestPlane");
    const QIRNO_Vec3 c = normal().Cross(other.normal());
    // The squared sine of the angle times both squared lengths, so opposite normals count as
    // parallel too. NaN is ruled out separately because the zero test is negated.
    const double sine2 = c.Dot(c);
    return !std::isnan(sine2) && !qirno::detail::cmp_zero(sine2);
}

bool QIRNO_PlaneCollider::TestPoint(const QIRNO_Vec3& point) const {
    return qirno::detail::cmp_zero(getPointDistance_(point));
}

bool QIRNO_PlaneCollider::TestSphere(const QIRNO_Collider& sphere) const { return sphere.TestPlane(*this); }
