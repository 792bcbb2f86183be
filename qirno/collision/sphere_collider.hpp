#pragma once

#include "qirno/collision/collider.hpp"
#include "qirno/collision/ray.hpp"
#include "qirno/collision/collision_math.hpp"

#include <memory>

// A solid sphere: a centre, the caller's vector, shared and read afresh by
// every operation, and a radius (zero and negative accepted).
//
// Every test is strict with the engine's tolerance: a distance must be below
// the bound by more than the epsilon (0.00001), so a point on the surface, or
// a sphere just touching, does not count, and a sphere of radius epsilon or
// less meets nothing. NaN anywhere meets nothing.
class QIRNO_SphereCollider final : public QIRNO_Collider {
public:
    static constexpr const char* ClassName_ = "QIRNO_SphereCollider";
    static constexpr QIRNO_ClassRecord ClassRecord_{ClassName_, &QIRNO_Collider::ClassRecord_};

    // A null centre takes a new (0, 0, 0).
    explicit QIRNO_SphereCollider(std::shared_ptr<QIRNO_Vec3> position = nullptr, double radius = 1.0);
    // A sphere holding a new vector with these components.
    explicit QIRNO_SphereCollider(const QIRNO_Vec3& position, double radius = 1.0);

    std::shared_ptr<QIRNO_Vec3> Position;
    double Radius = 1.0;

    // The point of the surface along the line from the centre through
    // `point`, for a point inside as well as outside; the centre itself for
    // the centre.
    QIRNO_Vec3 GetClosestPoint(const QIRNO_Vec3& point) const override;
    // TestAABB and TestPlane are one test that serves any collider with a
    // GetClosestPoint: its point nearest the centre lies inside the sphere.
    bool TestAABB(const QIRNO_Collider& box) const override { return testImpl_(box); }
    bool TestPlane(const QIRNO_Collider& plane) const override { return testImpl_(plane); }
    // The frustum's TestSphere with this sphere.
    bool TestFrustum(const QIRNO_Collider& frustum) const override;
    bool TestPoint(const QIRNO_Vec3& point) const override;
    // Centres closer than the sum of the radii.
    bool TestSphere(const QIRNO_Collider& sphere) const override;
    // Expects a unit Direction; a ray starting inside hits where it leaves. A
    // zero direction or NaN anywhere gives no hit.
    bool Raycast(const QIRNO_Ray& ray, QIRNO_RaycastResult* result = nullptr) const override;
    // Three circles of 16 segments about the X, Y and Z axes.
    QIRNO_SphereCollider& DrawDebug(double colour = 16777215, double alpha = 1) override;

    const QIRNO_Vec3& position() const { return qirno::detail::held_vector(Position, ClassName_, "Position"); }

private:
    bool testImpl_(const QIRNO_Collider& other) const;
};

// Defined here: a caller that holds the shape by its own class (a game
// object its box) gets the test inlined, without a virtual call.
inline bool QIRNO_SphereCollider::Raycast(const QIRNO_Ray& ray, QIRNO_RaycastResult* result) const {
    const QIRNO_Vec3& origin = ray.origin();
    const QIRNO_Vec3& direction = ray.direction();
    const QIRNO_Vec3& centre = position();

    const QIRNO_Vec3 m = centre.Sub(origin);
    const double r2 = Radius * Radius;
    const double m2 = m.LengthSqr();
    const double tca = m.Dot(direction);
    const double d2 = m2 - tca * tca;
    // the line passes outside (by more than the epsilon: grazing still
    // touches); a NaN, which every NaN input leads to, misses here. Whether a
    // ray passes is as good as random, so this is asked first, on its own:
    // the tests below hold for nearly every ray that gets past it.
    if (!(r2 - d2 >= -gm::math_epsilon))
        return qirno::detail::cast_missed(result);
    const double thc2 = std::fabs(r2 - d2);
    const bool inside = gm::real_lt(m2, r2);
    // The hit is at t = tca + thc from inside, tca - thc from outside. Whether
    // t >= -eps is asked of squares, leaving the square root to a hit whose
    // record is wanted: it would otherwise be the longest step of every cast.
    const double s = tca + gm::math_epsilon;
    const bool ahead = inside ? (s >= 0.0) | (s * s <= thc2) : (s >= 0.0) & (s * s >= thc2);
    // the sphere lies behind the origin, or the ray has no direction
    bool hit = ahead;
    // A direction that counts as zero (no component above 3 epsilons) keeps
    // d2 above m2 / 2, so it can only pass the test above from an origin with
    // m2 <= 2 (r2 + eps), inside the sphere or close to it: only there is it
    // worth asking, and rays come from there seldom.
    if (m2 <= 2.0 * (r2 + gm::math_epsilon))
        hit = hit & !qirno::detail::is_zero_direction(direction);
    if (!hit)
        return qirno::detail::cast_missed(result);
    if (result != nullptr) {
        const double thc = std::sqrt(thc2);
        const double t = inside ? tca + thc : tca - thc;
        const QIRNO_Vec3 point = origin.Add(direction.Scale(t));
        // the point lies on the surface, |Radius| from the centre, to rounding
        qirno::detail::cast_hit(*result, t, point,
                                qirno::detail::normalized_near(point.Sub(centre), 1.0 / std::fabs(Radius)));
    }
    return true;
}
