/*
 * Checks that two shapes give the same answer whichever of them is asked, and that pairs without a
 * test refuse in the same way from both sides. Factories build the shapes behind the base pointer,
 * test_against picks the method from the other shape's kind, and outcome turns a refusal into an
 * empty optional, so one table can hold hit, miss and refusal. The later tests call the methods
 * directly: on the base class, on a sphere's test given other shapes, and with operands of the
 * wrong kind. Those last must raise a different exception from a refusal, or outcome would take a
 * programming error for an unsupported pair.
 */
#include "collision_expect.hpp"

#include "qirno/collision/aabb_collider.hpp"
#include "qirno/collision/frustum_collider.hpp"
#include "qirno/collision/plane_collider.hpp"
#include "qirno/collision/ray.hpp"
#include "qirno/collision/sphere_collider.hpp"
#include "qirno/core/exception.hpp"
#include "qirno/math/matrix.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace {

using Collider = std::shared_ptr<QIRNO_Collider>;

// `half` is measured from the centre, so the default is a unit cube reaching 0.5 along each axis.
// The touching distances in the table follow from that.
Collider box(QIRNO_Vec3 centre = {}, QIRNO_Vec3 half = QIRNO_Vec3(0.5)) {
    return std::make_shared<QIRNO_AABBCollider>(centre, half);
}
Collider sphere(QIRNO_Vec3 centre = {}, double radius = 1) {
    return std::make_shared<QIRNO_SphereCollider>(centre, radius);
}
// By default the plane z = 0 with its normal up; `distance` shifts it along the normal.
Collider plane(QIRNO_Vec3 normal = {0, 0, 1}, double distance = 0) {
    return std::make_shared<QIRNO_PlaneCollider>(normal, distance);
}
// -1 <= X, Y <= 1, 0 <= Z <= 1
Collider identity_frustum() {
    auto f = std::make_shared<QIRNO_FrustumCollider>();
    // Under the identity matrix world and clip coordinates are the same, so the bounds can be read
    // off directly.
    f->FromViewProjectionMatrix(QIRNO_Matrix().Raw);
    return f;
}

// The test of `self` named after the other's kind, as a game would call it.
bool test_against(const QIRNO_Collider& self, const QIRNO_Collider& other) {
    if (other.is_instance<QIRNO_AABBCollider>())
        return self.TestAABB(other);
    if (other.is_instance<QIRNO_SphereCollider>())
        return self.TestSphere(other);
    if (other.is_instance<QIRNO_PlaneCollider>())
        return self.TestPlane(other);
    // Whatever is none of the three kinds above is passed on as a frustum.
    return self.TestFrustum(other);
}

// Empty: both sides throw "Method not implemented!".
std::optional<bool> outcome(const QIRNO_Collider& self, const QIRNO_Collider& other) {
    // Only the refusal is caught. An exception of another kind leaves the function and fails the
    // test.
    try {
        return test_against(self, other);
    } catch (const QIRNO_NotImplementedException& e) {
        EXPECT_EQ(e.Message, "Method not implemented!");
        return std::nullopt;
    }
}

TEST(ColliderDispatch, EveryPairAnswersTheSameFromEitherSide) {
    struct Case {
        const char* label;
        // Factories rather than shapes, so a row's colliders are made when that row runs and no
        // row can disturb another.
        std::function<Collider()> a, b;
        std::optional<bool> expected;
    };
    const Case cases[] = {
        {"box box overlapping", [] { return box(); },
         [] {
             return box({0.7, 0, 0});
         },
         true},
        {"box box touching at x 0.5", [] { return box(); },
         [] {
             // The centres are 1 apart, exactly 0.5 + 0.5. Between boxes, contact counts as a hit.
             return box({1, 0, 0});
         },
         true},
        {"box box apart by the epsilon", [] { return box(); },
         [] {
             // The gap of 0.000005 is below the epsilon of 0.00001, so it still counts as contact.
             return box({1.000005, 0, 0});
         },
         true},
        {"box box apart", [] { return box(); },
         [] {
             return box({1.01, 0, 0});
         },
         false},
        {"box plane through the centre", [] { return box(); },
         [] {
             return plane({0, 0, 1}, 0);
         },
         true},
        {"box plane touching", [] { return box(); },
         [] {
             return plane({0, 0, 1}, 0.5);
         },
         true},
        {"box plane touching from below", [] { return box(); },
         [] {
             return plane({0, 0, 1}, -0.5);
         },
         true},
        {"box plane within twice the epsilon", [] { return box(); },
         [] {
             // The gap of 0.000015 is more than one epsilon but less than two, so this pair is
             // more tolerant than box against box. A gap of 0.0001 in the next row misses.
             return plane({0, 0, 1}, 0.500015);
         },
         true},
        {"box plane apart", [] { return box(); },
         [] {
             return plane({0, 0, 1}, 0.5001);
         },
         false},
        {"box tilted plane touching", [] { return box(); },
         [] {
             // Along this unit normal the box reaches 0.5 * 0.6 + 0.5 * 0.8 = 0.7, so a plane at
             // 0.7 just touches a corner edge and one at 0.71 misses.
             return plane({0.6, 0, 0.8}, 0.7);
         },
         true},
        {"box tilted plane apart", [] { return box(); },
         [] {
             return plane({0.6, 0, 0.8}, 0.71);
         },
         false},
        {"box sphere overlapping", [] { return box(); },
         [] {
             return sphere({1.2, 0, 0});
         },
         true},
        {"box sphere just inside", [] { return box(); },
         [] {
             // The box's nearest point is at x = 0.5, 0.9999 from the centre, which is short of
             // the radius 1 by more than the epsilon.
             return sphere({1.4999, 0, 0});
         },
         true},
        {"box sphere touching is strict", [] { return box(); },
         [] {
             // The nearest point is exactly one radius away. Unlike the box and plane rows, mere
             // contact is a miss here.
             return sphere({1.5, 0, 0});
         },
         false},
        {"box sphere within the epsilon", [] { return box(); },
         [] {
             // The overlap of 0.000005 is smaller than the epsilon. A sphere has to reach in by
             // more than that to hit.
             return sphere({1.499995, 0, 0});
         },
         false},
        {"box sphere centre inside", [] { return box(); },
         [] {
             // A centre inside the box is at distance 0 from it, so any radius above the epsilon
             // hits.
             return sphere({0.1, 0, 0}, 0.001);
         },
         true},
        {"box sphere of radius epsilon", [] { return box(); },
         [] {
             // The distance is 0, but the radius less the epsilon is 0 too, and the strict
             // comparison fails.
             return sphere({0.1, 0, 0}, 0.00001);
         },
         false},
        {"sphere sphere overlapping", [] { return sphere(); },
         [] {
             return sphere({1.9, 0, 0});
         },
         true},
        {"sphere sphere touching is strict", [] { return sphere(); },
         [] {
             return sphere({2, 0, 0});
         },
         false},
        {"sphere sphere within the epsilon", [] { return sphere(); },
         [] {
             // The radii add up to 2, and the overlap of 0.000005 is again lost in the epsilon.
             return sphere({1.999995, 0, 0});
         },
         false},
        {"sphere sphere concentric", [] { return sphere({}, 0.00001); }, [] { return sphere({}, 0.000001); }, true},
        {"plane sphere in front", [] { return plane(); },
         [] {
             return sphere({0, 0, 0.5});
         },
         true},
        {"plane sphere behind", [] { return plane(); },
         [] {
             // The plane is a surface here, not a half-space: the sphere hits it from either side
             // if it reaches it.
             return sphere({0, 0, -0.5});
         },
         true},
        {"plane sphere touching is strict", [] { return plane(); },
         [] {
             return sphere({0, 0, 1});
         },
         false},
        {"plane sphere within the epsilon", [] { return plane(); },
         [] {
             return sphere({0, 0, 0.999995});
         },
         false},
        {"plane plane crossing",
         [] {
             // The offsets 5 and -3 play no part, since planes that are not parallel meet
             // somewhere.
             return plane({0, 0, 1}, 5);
         },
         [] {
             return plane({1, 0, 0}, -3);
         },
         true},
        {"plane plane opposite",
         [] {
             // Opposite normals are as parallel as equal ones. Parallel planes never count as
             // crossing, even when they coincide as in the next row.
             return plane({0, 0, 1});
         },
         [] {
             return plane({0, 0, -1});
         },
         false},
        {"plane plane coincident", [] { return plane(); }, [] { return plane(); }, false},
        {"plane plane 0.2 degrees", [] { return plane(); },
         [] {
             // The cosine of 0.2 degrees is about 0.000006 short of 1, within the epsilon, and
             // such planes count as parallel.
             return plane({gm::dsin(0.2), 0, gm::dcos(0.2)});
         },
         false},
        {"plane plane 0.5 degrees", [] { return plane(); },
         [] {
             // The cosine of 0.5 degrees is about 0.00004 short of 1, beyond the epsilon, so these
             // planes cross.
             return plane({gm::dsin(0.5), 0, gm::dcos(0.5)});
         },
         true},
        {"plane plane with a zero normal",
         [] {
             // A zero normal gives no direction to compare; the answer is a plain miss and not an
             // exception.
             return plane({0, 0, 0});
         },
         [] {
             return plane({1, 0, 0});
         },
         false},
        {"frustum sphere inside", identity_frustum,
         [] {
             return sphere({0, 0, 0.5}, 0.1);
         },
         true},
        {"frustum sphere touching the near plane", identity_frustum,
         [] {
             // The sphere reaches up to z = 0 exactly. Against a frustum contact is a hit, unlike
             // the strict sphere tests above.
             return sphere({0, 0, -0.5}, 0.5);
         },
         true},
        {"frustum sphere outside", identity_frustum,
         [] {
             return sphere({0, 0, -0.5}, 0.4);
         },
         false},
        {"frustum sphere beyond a corner, each plane reached", identity_frustum,
         [] {
             // The centre is 0.5 outside both x = 1 and y = 1, so the edge is about 0.71 away,
             // beyond the radius of 0.6. Each plane alone is within reach, though, and the test
             // looks at planes one by one, so it reports a hit.
             return sphere({1.5, 1.5, 0.5}, 0.6);
         },
         true},
        {"box frustum", [] { return box(); }, identity_frustum, std::nullopt},
        {"plane frustum", [] { return plane(); }, identity_frustum, std::nullopt},
        {"frustum frustum", identity_frustum, identity_frustum, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const Collider a = c.a();
        const Collider b = c.b();
        EXPECT_EQ(outcome(*a, *b), c.expected) << "a against b";
        EXPECT_EQ(outcome(*b, *a), c.expected) << "b against a";
    }
}

TEST(ColliderDispatch, TheBaseAndTheMissingCellsRefuseEveryOperation) {
    const QIRNO_Collider base;
    const QIRNO_Ray ray(QIRNO_Vec3(), QIRNO_Vec3(1, 0, 0));
    // Passes only if the call throws the refusal with its exact message. A normal return is
    // recorded as a failure, and another exception escapes.
    const auto refuses = [](const std::function<void()>& call) {
        try {
            call();
            ADD_FAILURE() << "did not throw";
        } catch (const QIRNO_NotImplementedException& e) {
            EXPECT_EQ(e.Message, "Method not implemented!");
        }
    };
    QIRNO_Collider mutableBase;
    refuses([&] { base.GetClosestPoint({}); });
    refuses([&] { base.TestAABB(base); });
    refuses([&] { base.TestFrustum(base); });
    refuses([&] { base.TestPlane(base); });
    refuses([&] { base.TestPoint({}); });
    refuses([&] { base.TestSphere(base); });
    refuses([&] { base.Raycast(ray); });
    refuses([&] { mutableBase.DrawDebug(); });
    EXPECT_EQ(base.inheritance(), (std::vector<std::string>{"QIRNO_Class", "QIRNO_Collider"}));

    QIRNO_FrustumCollider frustum;
    refuses([&] { frustum.GetClosestPoint({}); });
    refuses([&] { frustum.Raycast(ray); });
    refuses([&] { ray.Raycast(frustum); });
    // The temporary box lives until the end of the full expression, so the reference stays valid
    // during the call.
    refuses([&] { frustum.TestAABB(*box()); });
    QIRNO_PlaneCollider p;
    refuses([&] { p.DrawDebug(); });
    // the sphere's shared test asks the frustum for a closest point it has not got
    refuses([&] { sphere()->TestAABB(frustum); });
    EXPECT_EQ(QIRNO_AABBCollider().inheritance(),
              (std::vector<std::string>{"QIRNO_Class", "QIRNO_Collider", "QIRNO_AABBCollider"}));
}

TEST(ColliderDispatch, TheSpheresSharedTestServesAnyShapeWithAClosestPoint) {
    const QIRNO_SphereCollider s(QIRNO_Vec3(0, 0, 0.5));
    const QIRNO_PlaneCollider ground;
    // The sphere's closest-point test does not insist on a box: the plane's closest point is 0.5
    // from the centre, within the radius of 1.
    EXPECT_EQ(s.TestAABB(ground), s.TestPlane(ground));
    EXPECT_TRUE(s.TestAABB(ground));
    // against a sphere it reads that sphere's closest point, a point of its surface
    const QIRNO_SphereCollider far(QIRNO_Vec3(1.8, 0, 0), 1);
    // The surface point nearest the origin is at x = 1.8 - 1 = 0.8, inside a radius of 1 but
    // outside the 0.5 of the next check.
    EXPECT_TRUE(QIRNO_SphereCollider(QIRNO_Vec3(), 1).TestAABB(far));
    EXPECT_FALSE(QIRNO_SphereCollider(QIRNO_Vec3(), 0.5).TestAABB(far));
}

TEST(ColliderDispatch, AnOperandOfTheWrongKindIsAnErrorNamingBoth) {
    const QIRNO_AABBCollider b;
    const QIRNO_SphereCollider s;
    const QIRNO_PlaneCollider p;
    const QIRNO_FrustumCollider f;
    // The calls capture the shapes above by reference, so they must run before this test returns.
    struct Case {
        const char* label;
        std::function<void()> call;
        std::string message;
    };
    const Case cases[] = {
        {"box TestAABB with a sphere", [&] { b.TestAABB(s); },
         "QIRNO_AABBCollider.TestAABB: expected a QIRNO_AABBCollider, got a QIRNO_SphereCollider!"},
        {"box TestPlane with a box", [&] { b.TestPlane(b); },
         "QIRNO_AABBCollider.TestPlane: expected a QIRNO_PlaneCollider, got a QIRNO_AABBCollider!"},
        {"plane TestPlane with a sphere", [&] { p.TestPlane(s); },
         "QIRNO_PlaneCollider.TestPlane: expected a QIRNO_PlaneCollider, got a QIRNO_SphereCollider!"},
        {"sphere TestSphere with a box", [&] { s.TestSphere(b); },
         "QIRNO_SphereCollider.TestSphere: expected a QIRNO_SphereCollider, got a QIRNO_AABBCollider!"},
        {"frustum TestSphere with a plane", [&] { f.TestSphere(p); },
         "QIRNO_FrustumCollider.TestSphere: expected a QIRNO_SphereCollider, got a QIRNO_PlaneCollider!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        try {
            c.call();
            ADD_FAILURE() << "did not throw";
        } catch (const QIRNO_Exception& e) {
            EXPECT_EQ(e.Message, c.message);
            // Both kinds are caught by the handler, so this line is what tells a wrong operand
            // from a refusal.
            EXPECT_FALSE(e.is_instance<QIRNO_NotImplementedException>());
        }
    }
}

} // namespace
