/*
 * Checks the geometry of the box, sphere and plane colliders apart from ray hits: corners, closest
 * points, point tests and their tolerances. The later tests cover how colliders and rays hold
 * their vectors. Members are shared pointers to vectors that the caller may keep, so writing into
 * such a vector moves the shape without a call on the collider. A pointer set to null is reported
 * by an exception naming the class and member once a method needs it.
 */
#include "collision_expect.hpp"

#include "qirno/collision/aabb_collider.hpp"
#include "qirno/collision/frustum_collider.hpp"
#include "qirno/collision/plane_collider.hpp"
#include "qirno/collision/ray.hpp"
#include "qirno/collision/sphere_collider.hpp"
#include "qirno/core/exception.hpp"

#include <memory>
#include <string>

namespace {

using qirno_test::expect_vec;
using qirno_test::not_a_number;

TEST(AABBCollider, CornersAndClosestPointsFollowTheMembersInEitherOrder) {
    QIRNO_AABBCollider b;
    // A default box is centred on the origin with a half-extent of 0.5.
    expect_vec(b.GetMin(), {-0.5, -0.5, -0.5});
    expect_vec(b.GetMax(), {0.5, 0.5, 0.5});

    struct Case {
        const char* label;
        QIRNO_Vec3 point, closest;
    };
    // Each axis is clamped on its own: (0.1, -3, 9) keeps x, while y is raised to -0.5 and z
    // lowered to 0.5. A point inside comes back unchanged.
    const Case cases[] = {
        {"beyond a face", {2, 0, 0}, {0.5, 0, 0}},
        {"beyond an edge", {0.1, -3, 9}, {0.1, -0.5, 0.5}},
        {"inside", {0.2, 0.3, -0.4}, {0.2, 0.3, -0.4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        expect_vec(b.GetClosestPoint(c.point), c.closest);
    }

    // swapped corners: a negative half-extent, yet ordered corners
    QIRNO_AABBCollider& same = b.FromMinMax({3, 6, 11}, {1, 2, 3});
    // FromMinMax changes the box in place and returns that same box, so calls can be chained.
    EXPECT_EQ(&same, &b);
    expect_vec(*b.Position, {2, 4, 7});
    // Half of max minus min, with the sign kept: (1 - 3) / 2 = -1 on X. GetMin and GetMax must
    // therefore order the two ends themselves.
    expect_vec(*b.Size, {-1, -2, -4});
    expect_vec(b.GetMin(), {1, 2, 3});
    expect_vec(b.GetMax(), {3, 6, 11});
}

TEST(AABBCollider, TestPointCountsTheSurfaceAndTheEpsilonBeyondIt) {
    const QIRNO_AABBCollider b;
    struct Case {
        const char* label;
        QIRNO_Vec3 point;
        bool inside;
    };
    // The tolerance lies between the two X cases: 0.000005 beyond the face still counts as inside,
    // 0.0001 does not.
    const Case cases[] = {
        {"corner", {0.5, 0.5, 0.5}, true},       {"within the epsilon", {0.500005, 0, 0}, true},
        {"just outside", {0.5001, 0, 0}, false}, {"outside on Y", {0, -0.6, 0}, false},
        {"NaN", {not_a_number, 0, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(b.TestPoint(c.point), c.inside);
    }
}

TEST(SphereCollider, ClosestPointsLieOnTheSurfaceAndTestsAreStrict) {
    const QIRNO_SphereCollider s;
    // The default sphere has radius 1 around the origin. Points outside and inside are both moved
    // along their direction from the centre until they reach the surface.
    expect_vec(s.GetClosestPoint({3, 0, 0}), {1, 0, 0});
    expect_vec(s.GetClosestPoint({0.5, 0, 0}), {1, 0, 0});
    // The centre has no direction to follow, so it is returned as it is.
    expect_vec(s.GetClosestPoint({0, 0, 0}), {0, 0, 0});
    // a point however near the centre still has a direction
    expect_vec(s.GetClosestPoint({0.0001, 0, 0}), {1, 0, 0});

    struct Case {
        const char* label;
        QIRNO_Vec3 point;
        bool inside;
    };
    // Unlike the box, the sphere leaves out its surface and a thin layer beneath it: 0.999995 is
    // already outside.
    const Case cases[] = {
        {"inside", {0.5, 0, 0}, true},
        {"on the surface", {1, 0, 0}, false},
        {"within the epsilon of the surface", {0.999995, 0, 0}, false},
        {"NaN", {0, not_a_number, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(s.TestPoint(c.point), c.inside);
    }
    // With a radius this small not even the centre counts as inside.
    EXPECT_FALSE(QIRNO_SphereCollider(QIRNO_Vec3(), 0.00001).TestPoint({}));
}

TEST(PlaneCollider, PointsOnThePlaneWithinTheLibrarysTolerance) {
    QIRNO_PlaneCollider p;
    struct Case {
        const char* label;
        double distance;
        QIRNO_Vec3 point;
        bool on;
        QIRNO_Vec3 closest;
    };
    // The tolerance on height lies between 0.00002 and 0.00004. Closest points drop straight along
    // the normal, so (1, 2, 5) goes to z = 0, or to z = 1 when the plane's distance is 1.
    const Case cases[] = {
        {"on the plane", 0, {5, -3, 0}, true, {5, -3, 0}},
        {"within three epsilons", 0, {0, 0, 0.00002}, true, {0, 0, 0}},
        {"beyond them", 0, {0, 0, 0.00004}, false, {0, 0, 0}},
        {"above", 0, {1, 2, 5}, false, {1, 2, 0}},
        {"below", 0, {0, 0, -0.001}, false, {0, 0, 0}},
        {"raised plane", 1, {1, 2, 5}, false, {1, 2, 1}},
        {"NaN", 0, {not_a_number, 0, 0}, false, {not_a_number, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // One plane serves the whole table; the new distance must take effect at the next call.
        p.Distance = c.distance;
        EXPECT_EQ(p.TestPoint(c.point), c.on);
        // NaN never compares equal, so the closest point is not checked for that case.
        if (!std::isnan(c.point.X))
            expect_vec(p.GetClosestPoint(c.point), c.closest);
    }
    // an unnormalised normal oversteps by the square of its length
    expect_vec(QIRNO_PlaneCollider(QIRNO_Vec3(0, 0, 2)).GetClosestPoint({0, 0, 1}), {0, 0, -3});
    // a zero normal: every point is on it when Distance is about zero, none otherwise
    QIRNO_PlaneCollider degenerate(QIRNO_Vec3(0, 0, 0));
    EXPECT_TRUE(degenerate.TestPoint({7, 8, 9}));
    expect_vec(degenerate.GetClosestPoint({7, 8, 9}), {7, 8, 9});
    // The dot product with a zero normal is 0 for each point, which is now 1 away from Distance.
    degenerate.Distance = 1;
    EXPECT_FALSE(degenerate.TestPoint({7, 8, 9}));
}

TEST(ColliderMembers, HoldTheCallersVectorsSoThatMovingThemMovesTheShape) {
    // a game object moving its collider by writing into the vector it gave
    auto centre = std::make_shared<QIRNO_Vec3>(0, 0, 0);
    const QIRNO_AABBCollider b(centre);
    const QIRNO_SphereCollider s(centre, 1);
    // Shows that the point starts outside both shapes, so the later successes come from the move
    // alone.
    EXPECT_TRUE(b.TestPoint({3, 0, 0}) == false && s.TestPoint({3, 0, 0}) == false);
    // One write moves the box and the sphere, as both hold this vector.
    centre->Set(3, 0, 0);
    EXPECT_TRUE(b.TestPoint({3, 0, 0}));
    EXPECT_TRUE(s.TestPoint({3, 0, 0}));
    expect_vec(b.GetMin(), {2.5, -0.5, -0.5});

    auto normal = std::make_shared<QIRNO_Vec3>(0, 0, 1);
    const QIRNO_PlaneCollider p(normal);
    EXPECT_FALSE(p.TestPoint({0, 0, 1}));
    // Turning the normal to X changes the plane from z = 0 to x = 0, which contains (0, 0, 1).
    normal->Set(1, 0, 0);
    EXPECT_TRUE(p.TestPoint({0, 0, 1}));

    auto origin = std::make_shared<QIRNO_Vec3>(-5, 0, 0);
    const QIRNO_Ray ray(origin, std::make_shared<QIRNO_Vec3>(1, 0, 0));
    const QIRNO_AABBCollider unit;
    EXPECT_TRUE(ray.Raycast(unit));
    // The origin is now past the box and the direction still points along +X, away from it.
    origin->Set(5, 0, 0);
    EXPECT_FALSE(ray.Raycast(unit));

    // defaults are each shape's own
    QIRNO_AABBCollider first, second;
    // If defaults were one shared vector, this write would show up in the second box too.
    first.Position->X = 9;
    EXPECT_EQ(second.Position->X, 0);
    QIRNO_PlaneCollider up1, up2;
    up1.Normal->Z = 5;
    EXPECT_EQ(up2.Normal->Z, 1);

    // FromMinMax gives the box new vectors and leaves the old ones alone
    auto given = std::make_shared<QIRNO_Vec3>(1, 1, 1);
    QIRNO_AABBCollider moved(given);
    moved.FromMinMax({0, 0, 0}, {4, 4, 4});
    expect_vec(*given, {1, 1, 1});
    // Position must stay at the midpoint of 0 and 4 although the vector first given to the box
    // changes.
    given->Set(100);
    expect_vec(*moved.Position, {2, 2, 2});
}

TEST(ColliderMembers, AMissingVectorIsAnErrorNamingIt) {
    QIRNO_AABBCollider b;
    b.Position = nullptr;
    QIRNO_SphereCollider s;
    s.Position = nullptr;
    QIRNO_PlaneCollider p;
    p.Normal = nullptr;
    QIRNO_FrustumCollider f;
    f.Planes[3] = nullptr;
    // Each ray lacks just one vector, so the message shows which one was found missing.
    const QIRNO_Ray noOrigin(nullptr, std::make_shared<QIRNO_Vec3>(1, 0, 0));
    const QIRNO_Ray noDirection(std::make_shared<QIRNO_Vec3>(), nullptr);
    const QIRNO_AABBCollider unit;
    struct Case {
        const char* label;
        std::function<void()> call;
        std::string message;
    };
    // In the case of a plane through a box the box is complete, so the error must name the member
    // of the plane passed in. For the frustum the message includes the index of the missing plane.
    const Case cases[] = {
        {"box", [&] { b.TestPoint({}); }, "QIRNO_AABBCollider.Position is undefined!"},
        {"sphere", [&] { s.GetClosestPoint({}); }, "QIRNO_SphereCollider.Position is undefined!"},
        {"plane", [&] { p.TestPoint({}); }, "QIRNO_PlaneCollider.Normal is undefined!"},
        {"plane through a box", [&] { unit.TestPlane(p); }, "QIRNO_PlaneCollider.Normal is undefined!"},
        {"frustum", [&] { f.TestPoint({}); }, "QIRNO_FrustumCollider.Planes[3] is undefined!"},
        {"ray origin", [&] { noOrigin.Raycast(unit); }, "QIRNO_Ray.Origin is undefined!"},
        {"ray direction", [&] { noDirection.Raycast(unit); }, "QIRNO_Ray.Direction is undefined!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        try {
            c.call();
            // Records the failure without leaving the loop, so the remaining cases still run.
            ADD_FAILURE() << "did not throw";
        } catch (const QIRNO_Exception& e) {
            EXPECT_EQ(e.Message, c.message);
        }
    }
}

} // namespace
