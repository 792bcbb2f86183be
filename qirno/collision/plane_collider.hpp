#pragma once

#include "qirno/collision/collider.hpp"
#include "qirno/collision/ray.hpp"
#include "qirno/collision/collision_math.hpp"

#include <memory>

// An infinite plane: the points p with Normal . p = Distance. Normal is the
// caller's vector, shared and read afresh, and never normalised here: the
// signed distance d(p) = p . Normal - Distance, positive on the side Normal
// points to, is in units of its length. The frustum's planes use the opposite
// sign of Distance (see QIRNO_FrustumCollider).
//
// TestPoint and TestPlane decide "zero" with qirno_cmp; a NaN meets nothing.
// A plane has no outline to draw and no frustum test: DrawDebug and
// TestFrustum throw as the base does.
class QIRNO_PlaneCollider final : public QIRNO_Collider {
public:
    static constexpr const char* ClassName_ = "QIRNO_PlaneCollider";
    static constexpr QIRNO_ClassRecord ClassRecord_{ClassName_, &QIRNO_Collider::ClassRecord_};

    // A null normal takes a new (0, 0, 1): the ground plane z = 0, facing up.
    explicit QIRNO_PlaneCollider(std::shared_ptr<QIRNO_Vec3> normal = nullptr, double distance = 0.0);
    // A plane holding a new vector with these components.
    explicit QIRNO_PlaneCollider(const QIRNO_Vec3& normal, double distance = 0.0);

    std::shared_ptr<QIRNO_Vec3> Normal;
    double Distance = 0.0;

    // p - d(p) * Normal: the foot of the perpendicular for a unit normal.
    QIRNO_Vec3 GetClosestPoint(const QIRNO_Vec3& point) const override;
    // The box's TestPlane with this plane.
    bool TestAABB(const QIRNO_Collider& box) const override;
    // True when the normals are not parallel, whatever the distances:
    // parallel or coincident planes do not meet.
    bool TestPlane(const QIRNO_Collider& plane) const override;
    // True when the point lies on the plane (not a half-space test).
    bool TestPoint(const QIRNO_Vec3& point) const override;
    // The sphere's TestPlane with this plane.
    bool TestSphere(const QIRNO_Collider& sphere) const override;
    // One-sided: only a ray travelling against Normal, from the front, hits.
    // A zero direction or NaN anywhere gives no hit.
    bool Raycast(const QIRNO_Ray& ray, QIRNO_RaycastResult* result = nullptr) const override;

    const QIRNO_Vec3& normal() const { return qirno::detail::held_vector(Normal, ClassName_, "Normal"); }

private:
    // d(p), the signed distance in units of the normal's length.
    double getPointDistance_(const QIRNO_Vec3& point) const { return point.Dot(normal()) - Distance; }
};

// Defined here: a caller that holds the shape by its own class (a game
// object its box) gets the test inlined, without a virtual call.
inline bool QIRNO_PlaneCollider::Raycast(const QIRNO_Ray& ray, QIRNO_RaycastResult* result) const {
    const QIRNO_Vec3& origin = ray.origin();
    const QIRNO_Vec3& direction = ray.direction();
    const QIRNO_Vec3& n = normal();
    const double denom = direction.Dot(n);
    // parallel (within the epsilon) or leaving through the back, behind the
    // origin, or no direction; a NaN anywhere fails a comparison and misses.
    // Which way a ray travels is as good as random, so that test comes
    // first, before the division: the others hold for nearly every ray that
    // passes it.
    if (!(denom < -gm::math_epsilon))
        return qirno::detail::cast_missed(result);
    const double t = (Distance - origin.Dot(n)) / denom;
    const bool hit = (t >= -gm::math_epsilon) && !qirno::detail::is_zero_direction(direction);
    if (!hit)
        return qirno::detail::cast_missed(result);
    // a hit has no NaN in the normal, where the two would differ
    // planes are mostly given unit normals
    if (result != nullptr)
        qirno::detail::cast_hit(*result, t, origin.Add(direction.Scale(t)), qirno::detail::normalized_near(n, 1.0));
    return true;
}
