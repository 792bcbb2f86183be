/*
 * Casts rays at a box, a plane and a sphere and compares the answers with expected hits and
 * misses. Each test fills a table of cases and hands them one by one to a shared checker, which
 * builds the shape, casts from the collider's side and from the ray's side, then casts again with
 * a result record to inspect. The tables also cover zero directions, degenerate shapes and NaN
 * input; these are expected to miss, apart from a flat box that still has a face.
 */
#include "collision_expect.hpp"

#include "qirno/collision/aabb_collider.hpp"
#include "qirno/collision/plane_collider.hpp"
#include "qirno/collision/ray.hpp"
#include "qirno/collision/sphere_collider.hpp"

#include <functional>
#include <memory>
#include <optional>

namespace {

using qirno_test::expect_vec;
using qirno_test::not_a_number;

// The distance counts in lengths of the direction vector, so point = origin + distance *
// direction. From x = -5 with direction 2, the face at x = -1 is reached at distance 2, not 4.
struct Hit {
    double distance;
    // The expected normal has length 1 and points out of the shape, even when the ray starts
    // inside and hits on its way out.
    QIRNO_Vec3 point, normal;
};

struct Case {
    const char* label;
    // A factory rather than a shape, so that each check works on a collider of its own.
    std::function<std::shared_ptr<QIRNO_Collider>()> shape;
    QIRNO_Vec3 origin, direction;
    // Empty when the ray is expected to miss.
    std::optional<Hit> hit;
};

// The second vector is the half-extent, so the box runs from -1 to 1 on each axis.
std::shared_ptr<QIRNO_Collider> unit_box() { return std::make_shared<QIRNO_AABBCollider>(QIRNO_Vec3(), QIRNO_Vec3(1)); }
std::shared_ptr<QIRNO_Collider> unit_sphere() { return std::make_shared<QIRNO_SphereCollider>(QIRNO_Vec3(), 1); }
std::shared_ptr<QIRNO_Collider> ground() { return std::make_shared<QIRNO_PlaneCollider>(QIRNO_Vec3(0, 0, 1), 0); }

// A cast with and without a record gives the same answer; with one, the
// record is reset first and holds the hit, or nothing after a miss.
void check(const Case& c) {
    SCOPED_TRACE(c.label);
    const auto shape = c.shape();
    const QIRNO_Ray ray(c.origin, c.direction);
    // The same cast can be started from the collider or from the ray, and both must agree.
    EXPECT_EQ(shape->Raycast(ray), c.hit.has_value());
    EXPECT_EQ(ray.Raycast(*shape), c.hit.has_value());

    QIRNO_RaycastResult result;
    // None of the tables expects 77 or a vector of sevens, so a cast that leaves the old record in
    // place fails the checks below.
    result.Distance = 77;
    result.Point = QIRNO_Vec3(7);
    result.Normal = QIRNO_Vec3(7);
    ASSERT_EQ(shape->Raycast(ray, &result), c.hit.has_value());
    if (!c.hit) {
        EXPECT_EQ(result.Distance, 0);
        EXPECT_FALSE(result.Point.has_value());
        EXPECT_FALSE(result.Normal.has_value());
        return;
    }
    EXPECT_NEAR(result.Distance, c.hit->distance, 1e-9);
    // Stops here if either optional is empty, because the next two lines dereference both.
    ASSERT_TRUE(result.Point && result.Normal);
    expect_vec(*result.Point, c.hit->point);
    expect_vec(*result.Normal, c.hit->normal);
}

TEST(Raycast, Box) {
    // The edge case enters the X and Y slabs at the same distance, 4, and the expected normal is
    // that of Y, the later axis. In the replaced-component case the expected y is 0.5 + 4 *
    // 0.00002 = 0.50008.
    const Case cases[] = {
        {"from outside", unit_box, {-5, 0, 0}, {1, 0, 0}, Hit{4, {-1, 0, 0}, {-1, 0, 0}}},
        {"a longer direction", unit_box, {-5, 0, 0}, {2, 0, 0}, Hit{2, {-1, 0, 0}, {-1, 0, 0}}},
        {"from the top", unit_box, {0.5, 0.5, 9}, {0, 0, -1}, Hit{8, {0.5, 0.5, 1}, {0, 0, 1}}},
        {"from inside, where it leaves", unit_box, {0, 0, 0}, {1, 0, 0}, Hit{1, {1, 0, 0}, {1, 0, 0}}},
        {"behind the origin", unit_box, {5, 0, 0}, {1, 0, 0}, std::nullopt},
        {"beside the box", unit_box, {-5, 2, 0}, {1, 0, 0}, std::nullopt},
        {"edge: the later slab names the normal", unit_box, {-5, -5, 0}, {1, 1, 0}, Hit{4, {-1, -1, 0}, {0, -1, 0}}},
        {"parallel to a face, between its slabs",
         unit_box,
         {-5, 0.5, 0.5},
         {1, 0, 0},
         Hit{4, {-1, 0.5, 0.5}, {-1, 0, 0}}},
        {"parallel to a face, outside its slabs", unit_box, {-5, 1.5, 0}, {1, 0, 0}, std::nullopt},
        {"a component counting as zero is replaced",
         unit_box,
         {-5, 0.5, 0},
         {1, 0.00002, 0},
         Hit{4, {-1, 0.50008, 0}, {-1, 0, 0}}},
        {"parallel to a face, outside it by a hair", unit_box, {-5, 1.000001, 0}, {1, 0, 0}, std::nullopt},
        {"zero direction from inside", unit_box, {0, 0, 0}, {0, 0, 0}, std::nullopt},
        {"zero direction from outside", unit_box, {-5, -5, -5}, {0, 0, 0}, std::nullopt},
        {"zero-size box",
         [] { return std::make_shared<QIRNO_AABBCollider>(QIRNO_Vec3(), QIRNO_Vec3(0)); },
         {-5, 0, 0},
         {1, 0, 0},
         std::nullopt},
        {"flat box still has a face",
         [] { return std::make_shared<QIRNO_AABBCollider>(QIRNO_Vec3(), QIRNO_Vec3(1, 1, 0)); },
         {0, 0, 5},
         {0, 0, -1},
         Hit{5, {0, 0, 0}, {0, 0, 1}}},
        {"NaN origin", unit_box, {not_a_number, 0, 0}, {1, 0, 0}, std::nullopt},
        {"NaN direction", unit_box, {-5, 0, 0}, {1, not_a_number, 0}, std::nullopt},
        {"NaN box",
         [] { return std::make_shared<QIRNO_AABBCollider>(QIRNO_Vec3(not_a_number), QIRNO_Vec3(1)); },
         {-5, 0, 0},
         {1, 0, 0},
         std::nullopt},
    };
    for (const Case& c : cases) check(c);
}

TEST(Raycast, Plane) {
    // Only a ray running against the normal hits: one that crosses the plane along the normal is a
    // miss. The slanting ray drops 1 in z per step from z = 2, so it lands at distance 2 with x =
    // 2. Normal (0, 0, 2) with distance 2 means 2z = 2, the plane z = 1, which is 4 below the
    // origin at z = 5.
    const Case cases[] = {
        {"from the front", ground, {0, 0, 10}, {0, 0, -1}, Hit{10, {0, 0, 0}, {0, 0, 1}}},
        {"slanting", ground, {0, 0, 2}, {1, 0, -1}, Hit{2, {2, 0, 0}, {0, 0, 1}}},
        {"from behind", ground, {0, 0, -10}, {0, 0, -1}, std::nullopt},
        {"along the normal", ground, {0, 0, -10}, {0, 0, 1}, std::nullopt},
        {"parallel", ground, {0, 0, 1}, {1, 0, 0}, std::nullopt},
        {"an unnormalised normal",
         [] { return std::make_shared<QIRNO_PlaneCollider>(QIRNO_Vec3(0, 0, 2), 2); },
         {0, 0, 5},
         {0, 0, -1},
         Hit{4, {0, 0, 1}, {0, 0, 1}}},
        {"a zero normal",
         [] { return std::make_shared<QIRNO_PlaneCollider>(QIRNO_Vec3(0, 0, 0), 0); },
         {0, 0, 5},
         {0, 0, -1},
         std::nullopt},
        {"zero direction", ground, {0, 0, 5}, {0, 0, 0}, std::nullopt},
        {"NaN origin", ground, {0, 0, not_a_number}, {0, 0, -1}, std::nullopt},
        {"NaN distance",
         [] { return std::make_shared<QIRNO_PlaneCollider>(QIRNO_Vec3(0, 0, 1), not_a_number); },
         {0, 0, 5},
         {0, 0, -1},
         std::nullopt},
    };
    for (const Case& c : cases) check(c);
}

TEST(Raycast, Sphere) {
    // Off centre at y = 0.6 the sphere's surface lies at x = -0.8, since 0.36 + 0.64 = 1, so the
    // distance from x = -5 is 4.2. A hit slightly behind the origin is still accepted: from x =
    // 0.999998 going towards -X, the surface at x = 1 lies at distance -2e-6.
    const Case cases[] = {
        {"from outside", unit_sphere, {-5, 0, 0}, {1, 0, 0}, Hit{4, {-1, 0, 0}, {-1, 0, 0}}},
        {"off centre", unit_sphere, {-5, 0.6, 0}, {1, 0, 0}, Hit{4.2, {-0.8, 0.6, 0}, {-0.8, 0.6, 0}}},
        {"from inside, where it leaves", unit_sphere, {0, 0, 0}, {1, 0, 0}, Hit{1, {1, 0, 0}, {1, 0, 0}}},
        {"grazing", unit_sphere, {-5, 1, 0}, {1, 0, 0}, Hit{5, {0, 1, 0}, {0, 1, 0}}},
        {"behind the origin", unit_sphere, {5, 0, 0}, {1, 0, 0}, std::nullopt},
        {"starting within the epsilon behind the surface",
         unit_sphere,
         {0.999998, 0, 0},
         {-1, 0, 0},
         Hit{-2e-6, {1, 0, 0}, {1, 0, 0}}},
        {"beside it", unit_sphere, {-5, 2, 0}, {1, 0, 0}, std::nullopt},
        {"zero direction from inside", unit_sphere, {0.5, 0, 0}, {0, 0, 0}, std::nullopt},
        {"zero direction on the surface", unit_sphere, {1, 0, 0}, {0, 0, 0}, std::nullopt},
        {"direction counting as zero, just outside", unit_sphere, {1.2, 0, 0}, {-1e-5, 0, 0}, std::nullopt},
        {"direction counting as zero, far out, aimed", unit_sphere, {-5, 0, 0}, {2e-5, 0, 0}, std::nullopt},
        {"NaN origin", unit_sphere, {-5, not_a_number, 0}, {1, 0, 0}, std::nullopt},
        {"NaN radius",
         [] { return std::make_shared<QIRNO_SphereCollider>(QIRNO_Vec3(), not_a_number); },
         {-5, 0, 0},
         {1, 0, 0},
         std::nullopt},
    };
    for (const Case& c : cases) check(c);
}

} // namespace
