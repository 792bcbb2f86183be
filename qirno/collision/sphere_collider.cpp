/*
 * Sphere queries reduce to comparing one distance from the centre with a bound. Boxes and planes
 * supply their closest point for that comparison, and a frustum runs its own sphere test instead.
 * The debug drawing builds its whole vertex list before submitting it once.
 */
#include "qirno/collision/sphere_collider.hpp"

#include "qirno/collision/collision_math.hpp"
#include "qirno/collision/debug_lines.hpp"
#include "qirno/collision/ray.hpp"

#include <array>
#include <cmath>

using qirno::detail::length_of;

QIRNO_SphereCollider::QIRNO_SphereCollider(std::shared_ptr<QIRNO_Vec3> position, double radius)
    : Position(position ? std::move(position) : std::make_shared<QIRNO_Vec3>()), Radius(radius) {
    inherit_(ClassRecord_);
}

QIRNO_SphereCollider::QIRNO_SphereCollider(const QIRNO_Vec3& position, double radius)
    : QIRNO_SphereCollider(std::make_shared<QIRNO_Vec3>(position), radius) {}

QIRNO_Vec3 QIRNO_SphereCollider::GetClosestPoint(const QIRNO_Vec3& point) const {
    const QIRNO_Vec3& centre = position();
    return centre.Add(qirno::detail::normalized(point.Sub(centre)).Scale(Radius));
}

bool QIRNO_SphereCollider::testImpl_(const QIRNO_Collider& other) const {
    const QIRNO_Vec3& centre = position();
    // For a centre at the origin and the plane z = 3, the closest point is (0, 0, 3): radius 3
    // only touches and fails, radius 3.5 passes.
    return gm::real_lt(length_of(centre.Sub(other.GetClosestPoint(centre))), Radius);
}

bool QIRNO_SphereCollider::TestFrustum(const QIRNO_Collider& frustum) const { return frustum.TestSphere(*this); }

bool QIRNO_SphereCollider::TestPoint(const QIRNO_Vec3& point) const {
    return gm::real_lt(length_of(point.Sub(position())), Radius);
}

bool QIRNO_SphereCollider::TestSphere(const QIRNO_Collider& sphere) const {
    const auto& other = qirno::detail::collider_as<QIRNO_SphereCollider>(sphere, "QIRNO_SphereCollider.TestSphere");
    // Radii 2 and 3 reach 5, so centres 4 apart meet and centres 5 apart do not.
    const double reach = Radius + other.Radius;
    return gm::real_lt(length_of(position().Sub(other.position())), reach);
}

QIRNO_SphereCollider& QIRNO_SphereCollider::DrawDebug(double colour, double alpha) {
    constexpr int segments = 16;
    constexpr double step = 360.0 / segments;
    const QIRNO_Vec3& c = position();
    const double r = Radius;
    // the engine's lengthdir_x and lengthdir_y: +u along the first axis, +v towards the second's negative end
    const auto offset = [r](double degrees) {
        return std::array<double, 2>{r * gm::dcos(degrees), -r * gm::dsin(degrees)};
    };

    // Each segment takes six vertices, one start and end pair for each circle: 96 vertices, or 48
    // lines, in all.
    std::array<QIRNO_Vec3, 6 * segments> vertices;
    std::array<double, 2> p = offset(0.0);
    double angle = 0.0;
    for (int k = 0; k < segments; ++k) {
        const std::array<double, 2> n = offset(angle + step);
        QIRNO_Vec3* v = &vertices[6 * k];
        v[0] = QIRNO_Vec3(c.X, c.Y + p[0], c.Z + p[1]);
        v[1] = QIRNO_Vec3(c.X, c.Y + n[0], c.Z + n[1]);
        v[2] = QIRNO_Vec3(c.X + p[0], c.Y, c.Z + p[1]);
        v[3] = QIRNO_Vec3(c.X + n[0], c.Y, c.Z + n[1]);
        v[4] = QIRNO_Vec3(c.X + p[0], c.Y + p[1], c.Z);
        v[5] = QIRNO_Vec3(c.X + n[0], c.Y + n[1], c.Z);
        // The end offset becomes the next start, so neighbouring segments share exact endpoints
        // and each step computes one new offset. The step, 22.5, is exact in binary, so the summed
        // angle does not drift.
        p = n;
        angle += step;
    }
    qirno::detail::debug_lines_submit(vertices, colour, alpha);
    return *this;
}
