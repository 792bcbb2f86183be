/*
 * Answers box queries from a centre and half-extents. The point, closest-point and box tests first
 * turn these into two ordered corners through GetMin and GetMax, computed on each call, so there
 * is no cached corner to refresh after Position or Size changes. TestPlane instead measures how
 * far the box reaches along the plane's normal, and TestSphere leaves the work to the sphere.
 * Reading a null Position or Size throws, through position() and size().
 */
#include "qirno/collision/aabb_collider.hpp"

#include "qirno/collision/collision_math.hpp"
#include "qirno/collision/debug_lines.hpp"
#include "qirno/collision/plane_collider.hpp"
#include "qirno/collision/ray.hpp"
#include "qirno/core/compare.hpp"

#include <algorithm>
#include <array>
#include <cmath>

using qirno::detail::cmp_zero;
using qirno::detail::has_nan;

QIRNO_AABBCollider::QIRNO_AABBCollider(std::shared_ptr<QIRNO_Vec3> position, std::shared_ptr<QIRNO_Vec3> size)
    : Position(position ? std::move(position) : std::make_shared<QIRNO_Vec3>()),
      Size(size ? std::move(size) : std::make_shared<QIRNO_Vec3>(0.5)) {
    inherit_(ClassRecord_);
}

QIRNO_AABBCollider::QIRNO_AABBCollider(const QIRNO_Vec3& position, const QIRNO_Vec3& size)
    : QIRNO_AABBCollider(std::make_shared<QIRNO_Vec3>(position), std::make_shared<QIRNO_Vec3>(size)) {}

// Corners (0, 0, 0) and (4, 2, 6) give centre (2, 1, 3) and half-extents (2, 1, 3). Swapped
// corners give the same centre with negative half-extents, which GetMin and GetMax put right.
QIRNO_AABBCollider& QIRNO_AABBCollider::FromMinMax(const QIRNO_Vec3& min, const QIRNO_Vec3& max) {
    Position = std::make_shared<QIRNO_Vec3>(min.Add(max).Scale(0.5));
    Size = std::make_shared<QIRNO_Vec3>(max.Sub(min).Scale(0.5));
    return *this;
}

QIRNO_Vec3 QIRNO_AABBCollider::GetMin() const {
    const QIRNO_Vec3& p = position();
    const QIRNO_Vec3& s = size();
    // Taking the smaller of both sums orders the corners: centre 1 with half-extent -2 gives -1
    // and 3, so the minimum is -1.
    return p.Add(s).Minimize(p.Sub(s));
}

QIRNO_Vec3 QIRNO_AABBCollider::GetMax() const {
    const QIRNO_Vec3& p = position();
    const QIRNO_Vec3& s = size();
    return p.Add(s).Maximize(p.Sub(s));
}

QIRNO_Vec3 QIRNO_AABBCollider::GetClosestPoint(const QIRNO_Vec3& point) const {
    return point.Clamp(GetMin(), GetMax());
}

bool QIRNO_AABBCollider::TestAABB(const QIRNO_Collider& box) const {
    const auto& other = qirno::detail::collider_as<QIRNO_AABBCollider>(box, "QIRNO_AABBCollider.TestAABB");
    const QIRNO_Vec3 minA = GetMin();
    const QIRNO_Vec3 maxA = GetMax();
    const QIRNO_Vec3 minB = other.GetMin();
    const QIRNO_Vec3 maxB = other.GetMax();
    // The boxes must overlap on all three axes; a gap along one is enough to separate them.
    return gm::real_le(minA.X, maxB.X) && gm::real_ge(maxA.X, minB.X) && gm::real_le(minA.Y, maxB.Y) &&
           gm::real_ge(maxA.Y, minB.Y) && gm::real_le(minA.Z, maxB.Z) && gm::real_ge(maxA.Z, minB.Z);
}

bool QIRNO_AABBCollider::TestPlane(const QIRNO_Collider& plane) const {
    const auto& p = qirno::detail::collider_as<QIRNO_PlaneCollider>(plane, "QIRNO_AABBCollider.TestPlane");
    const QIRNO_Vec3& n = p.normal();
    const QIRNO_Vec3& s = size();
    // The reach of the box along the normal: half-extents (1, 2, 3) and normal (0, 1, 0) give 2,
    // so a centre up to 2 from the plane, on either side, still meets it.
    const double r = s.X * gm::abs(n.X) + s.Y * gm::abs(n.Y) + s.Z * gm::abs(n.Z);
    const double offset = n.Dot(position()) - p.Distance;
    return gm::real_le(gm::abs(offset) - r, gm::math_epsilon);
}

bool QIRNO_AABBCollider::TestPoint(const QIRNO_Vec3& point) const {
    // The comparisons below look for a reason to reject, so a NaN that compares false with
    // everything would otherwise pass as inside.
    if (has_nan(point))
        return false;
    const QIRNO_Vec3 m = GetMin();
    const QIRNO_Vec3 M = GetMax();
    if (has_nan(m) || has_nan(M))
        return false;
    if (gm::real_lt(point.X, m.X) || gm::real_lt(point.Y, m.Y) || gm::real_lt(point.Z, m.Z))
        return false;
    return !(gm::real_gt(point.X, M.X) || gm::real_gt(point.Y, M.Y) || gm::real_gt(point.Z, M.Z));
}

// The kind is not checked here: a collider that does not override TestAABB throws from its base
// version.
bool QIRNO_AABBCollider::TestSphere(const QIRNO_Collider& sphere) const { return sphere.TestAABB(*this); }

QIRNO_AABBCollider& QIRNO_AABBCollider::DrawDebug(double colour, double alpha) {
    // from the members as they stand: a negative half-extent draws the same outline
    const QIRNO_Vec3 min = position().Sub(size());
    const QIRNO_Vec3 max = position().Add(size());
    std::array<QIRNO_Vec3, 8> corners;
    // The bits of i choose the sides in the layout box_edges_submit expects: i = 5 (binary 101)
    // takes maximum X, minimum Y and maximum Z.
    for (int i = 0; i < 8; ++i)
        corners[i] = QIRNO_Vec3((i & 1) ? max.X : min.X, (i & 2) ? max.Y : min.Y, (i & 4) ? max.Z : min.Z);
    qirno::detail::box_edges_submit(corners, colour, alpha);
    return *this;
}
