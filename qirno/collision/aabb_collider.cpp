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

QIRNO_AABBCollider& QIRNO_AABBCollider::FromMinMax(const QIRNO_Vec3& min, const QIRNO_Vec3& max) {
    Position = std::make_shared<QIRNO_Vec3>(min.Add(max).Scale(0.5));
    Size = std::make_shared<QIRNO_Vec3>(max.Sub(min).Scale(0.5));
    return *this;
}

QIRNO_Vec3 QIRNO_AABBCollider::GetMin() const {
    const QIRNO_Vec3& p = position();
    const QIRNO_Vec3& s = size();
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
    return gm::real_le(minA.X, maxB.X) && gm::real_ge(maxA.X, minB.X) && gm::real_le(minA.Y, maxB.Y) &&
           gm::real_ge(maxA.Y, minB.Y) && gm::real_le(minA.Z, maxB.Z) && gm::real_ge(maxA.Z, minB.Z);
}

bool QIRNO_AABBCollider::TestPlane(const QIRNO_Collider& plane) const {
    const auto& p = qirno::detail::collider_as<QIRNO_PlaneCollider>(plane, "QIRNO_AABBCollider.TestPlane");
    const QIRNO_Vec3& n = p.normal();
    const QIRNO_Vec3& s = size();
    const double r = s.X * gm::abs(n.X) + s.Y * gm::abs(n.Y) + s.Z * gm::abs(n.Z);
    const double offset = n.Dot(position()) - p.Distance;
    return gm::real_le(gm::abs(offset) - r, gm::kEpsilon);
}

bool QIRNO_AABBCollider::TestPoint(const QIRNO_Vec3& point) const {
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

bool QIRNO_AABBCollider::TestSphere(const QIRNO_Collider& sphere) const { return sphere.TestAABB(*this); }

namespace {

// The reciprocal of a direction component, or of 0.00001, positive, in place
// of one that counts as zero; the slabs multiply by it.
double slab_reciprocal(double component, bool zero) { return zero ? 100000.0 : 1.0 / component; }

} // namespace

bool QIRNO_AABBCollider::Raycast(const QIRNO_Ray& ray, QIRNO_RaycastResult* result) const {
    if (result != nullptr)
        result->Reset();
    const QIRNO_Vec3& origin = ray.origin();
    const QIRNO_Vec3& direction = ray.direction();
    const QIRNO_Vec3& p = position();
    const QIRNO_Vec3& s = size();
    // the corners of GetMin and GetMax, inline: this runs per shot and per box
    const QIRNO_Vec3 min(std::min(p.X + s.X, p.X - s.X), std::min(p.Y + s.Y, p.Y - s.Y),
                         std::min(p.Z + s.Z, p.Z - s.Z));
    const QIRNO_Vec3 max(std::max(p.X + s.X, p.X - s.X), std::max(p.Y + s.Y, p.Y - s.Y),
                         std::max(p.Z + s.Z, p.Z - s.Z));

    const bool zeroX = cmp_zero(direction.X);
    const bool zeroY = cmp_zero(direction.Y);
    const bool zeroZ = cmp_zero(direction.Z);
    const double rx = slab_reciprocal(direction.X, zeroX);
    const double ry = slab_reciprocal(direction.Y, zeroY);
    const double rz = slab_reciprocal(direction.Z, zeroZ);
    const std::array<double, 6> t{(min.X - origin.X) * rx, (max.X - origin.X) * rx, (min.Y - origin.Y) * ry,
                                  (max.Y - origin.Y) * ry, (min.Z - origin.Z) * rz, (max.Z - origin.Z) * rz};
    const double tmin = std::max(std::max(std::min(t[0], t[1]), std::min(t[2], t[3])), std::min(t[4], t[5]));
    const double tmax = std::min(std::min(std::max(t[0], t[1]), std::max(t[2], t[3])), std::max(t[4], t[5]));
    if (gm::real_lt(tmax, 0.0) || gm::real_gt(tmin, tmax))
        return false;
    // no number (a NaN reaches some slab, though min and max may drop it),
    // no direction or no extent: nothing to hit
    if (std::isnan(t[0] + t[1] + t[2] + t[3] + t[4] + t[5]) || (zeroX && zeroY && zeroZ) ||
        (cmp_zero(max.X - min.X) && cmp_zero(max.Y - min.Y) && cmp_zero(max.Z - min.Z)))
        return false;
    if (result == nullptr)
        return true;

    const double hit = gm::real_lt(tmin, 0.0) ? tmax : tmin;
    result->Distance = hit;
    result->Point = origin.Add(direction.Scale(hit));
    // of several slabs met at once (an edge, a corner) the last in this order wins
    static constexpr std::array<QIRNO_Vec3, 6> normals{QIRNO_Vec3(-1, 0, 0), QIRNO_Vec3(1, 0, 0),  QIRNO_Vec3(0, -1, 0),
                                                       QIRNO_Vec3(0, 1, 0),  QIRNO_Vec3(0, 0, -1), QIRNO_Vec3(0, 0, 1)};
    for (std::size_t i = 0; i < t.size(); ++i)
        if (qirno_cmp(hit, t[i]))
            result->Normal = normals[i];
    return true;
}

QIRNO_AABBCollider& QIRNO_AABBCollider::DrawDebug(double colour, double alpha) {
    // from the members as they stand: a negative half-extent draws the same outline
    const QIRNO_Vec3 min = position().Sub(size());
    const QIRNO_Vec3 max = position().Add(size());
    std::array<QIRNO_Vec3, 8> corners;
    for (int i = 0; i < 8; ++i)
        corners[i] = QIRNO_Vec3((i & 1) ? max.X : min.X, (i & 2) ? max.Y : min.Y, (i & 4) ? max.Z : min.Z);
    qirno::detail::box_edges_submit(corners, colour, alpha);
    return *this;
}
