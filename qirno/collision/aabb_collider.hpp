#pragma once

#include "qirno/collision/collider.hpp"
#include "qirno/core/compare.hpp"
#include "qirno/collision/ray.hpp"
#include "qirno/collision/collision_math.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

// A box with faces parallel to the world axes: a centre and half-extents.
// Both are the caller's vectors, shared, read afresh by every operation: a
// game object that moves the vector it gave moves the box. A negative
// half-extent swaps that axis's corners; GetMin and GetMax still order them.
//
// Comparisons are the engine's tolerant ones (epsilon 0.00001): points and
// boxes within the epsilon of the surface count as touching. The clamp of
// GetClosestPoint is exact. A corner or point with a NaN component meets
// nothing.
class QIRNO_AABBCollider final : public QIRNO_Collider {
public:
    static constexpr const char* ClassName_ = "QIRNO_AABBCollider";
    static constexpr QIRNO_ClassRecord ClassRecord_{ClassName_, &QIRNO_Collider::ClassRecord_};

    // A null vector takes its default, a new (0, 0, 0) centre or a new
    // (0.5, 0.5, 0.5) half-extent: the unit cube about the origin.
    explicit QIRNO_AABBCollider(std::shared_ptr<QIRNO_Vec3> position = nullptr,
                                std::shared_ptr<QIRNO_Vec3> size = nullptr);
    // A box holding new vectors with these components.
    QIRNO_AABBCollider(const QIRNO_Vec3& position, const QIRNO_Vec3& size);

    std::shared_ptr<QIRNO_Vec3> Position;
    // Half-extents.
    std::shared_ptr<QIRNO_Vec3> Size;

    // Replaces Position and Size by new vectors spanning the two corners, in
    // either order. Returns this box.
    QIRNO_AABBCollider& FromMinMax(const QIRNO_Vec3& min, const QIRNO_Vec3& max);
    // The corners, as new vectors.
    QIRNO_Vec3 GetMin() const;
    QIRNO_Vec3 GetMax() const;

    QIRNO_Vec3 GetClosestPoint(const QIRNO_Vec3& point) const override;
    // Another box; boxes sharing a face, an edge or a corner intersect.
    bool TestAABB(const QIRNO_Collider& box) const override;
    // A plane: true when it passes through or touches the box, on whichever
    // side the box lies.
    bool TestPlane(const QIRNO_Collider& plane) const override;
    bool TestPoint(const QIRNO_Vec3& point) const override;
    // The sphere's TestAABB with this box.
    bool TestSphere(const QIRNO_Collider& sphere) const override;
    // A slab test; a ray starting inside hits where it leaves. A ray whose
    // direction counts as zero on every axis, a box whose extent counts as
    // zero on every axis, and NaN anywhere, give no hit.
    bool Raycast(const QIRNO_Ray& ray, QIRNO_RaycastResult* result = nullptr) const override;
    // The twelve edges.
    QIRNO_AABBCollider& DrawDebug(double colour = 16777215, double alpha = 1) override;

    const QIRNO_Vec3& position() const { return qirno::detail::held_vector(Position, ClassName_, "Position"); }
    const QIRNO_Vec3& size() const { return qirno::detail::held_vector(Size, ClassName_, "Size"); }
};

// Defined here: a caller that holds the shape by its own class (a game
// object its box) gets the test inlined, without a virtual call.
inline bool QIRNO_AABBCollider::Raycast(const QIRNO_Ray& ray, QIRNO_RaycastResult* result) const {
    const QIRNO_Vec3& origin = ray.origin();
    const QIRNO_Vec3& direction = ray.direction();
    const QIRNO_Vec3& p = position();
    const QIRNO_Vec3& s = size();
    // the corners of GetMin and GetMax, inline: this runs per shot and per box
    const QIRNO_Vec3 min(std::min(p.X + s.X, p.X - s.X), std::min(p.Y + s.Y, p.Y - s.Y),
                         std::min(p.Z + s.Z, p.Z - s.Z));
    const QIRNO_Vec3 max(std::max(p.X + s.X, p.X - s.X), std::max(p.Y + s.Y, p.Y - s.Y),
                         std::max(p.Z + s.Z, p.Z - s.Z));

    const bool zeroX = qirno::detail::cmp_zero(direction.X);
    const bool zeroY = qirno::detail::cmp_zero(direction.Y);
    const bool zeroZ = qirno::detail::cmp_zero(direction.Z);
    const double rx = qirno::detail::slab_reciprocal(direction.X, zeroX);
    const double ry = qirno::detail::slab_reciprocal(direction.Y, zeroY);
    const double rz = qirno::detail::slab_reciprocal(direction.Z, zeroZ);
    const std::array<double, 6> t{(min.X - origin.X) * rx, (max.X - origin.X) * rx, (min.Y - origin.Y) * ry,
                                  (max.Y - origin.Y) * ry, (min.Z - origin.Z) * rz, (max.Z - origin.Z) * rz};
    const double tmin = std::max(std::max(std::min(t[0], t[1]), std::min(t[2], t[3])), std::min(t[4], t[5]));
    const double tmax = std::min(std::min(std::max(t[0], t[1]), std::max(t[2], t[3])), std::max(t[4], t[5]));
    // behind the origin, or beside the box; then no number (a NaN reaches
    // some slab, though min and max may drop it), no direction or no extent.
    // Combined without branches: whether a ray hits is as good as random.
    const bool behind = gm::real_lt(tmax, 0.0);
    const bool beside = gm::real_gt(tmin, tmax);
    const bool notANumber = std::isnan(t[0] + t[1] + t[2] + t[3] + t[4] + t[5]);
    const bool flatX = qirno::detail::cmp_zero(max.X - min.X);
    const bool flatY = qirno::detail::cmp_zero(max.Y - min.Y);
    const bool flatZ = qirno::detail::cmp_zero(max.Z - min.Z);
    const bool miss = behind | beside | notANumber | (zeroX & zeroY & zeroZ) | (flatX & flatY & flatZ);
    if (miss)
        return qirno::detail::cast_missed(result);
    if (result == nullptr)
        return true;

    const double hit = gm::real_lt(tmin, 0.0) ? tmax : tmin;
    // of several slabs met at once (an edge, a corner) the last in this order wins
    static constexpr std::array<QIRNO_Vec3, 6> normals{QIRNO_Vec3(-1, 0, 0), QIRNO_Vec3(1, 0, 0),  QIRNO_Vec3(0, -1, 0),
                                                       QIRNO_Vec3(0, 1, 0),  QIRNO_Vec3(0, 0, -1), QIRNO_Vec3(0, 0, 1)};
    std::size_t met = t.size();
    for (std::size_t i = 0; i < t.size(); ++i)
        if (qirno::detail::cmp_near(hit, t[i]))
            met = i;
    const QIRNO_Vec3 point = origin.Add(direction.Scale(hit));
    qirno::detail::cast_hit(*result, hit, point, normals[met < t.size() ? met : 0]);
    if (met == t.size())
        std::construct_at(&result->Normal);
    return true;
}
