/*
 * Builds frusta from view-projection matrices and checks the planes, corners and containment
 * answers they give. Corners are sent back through the matrix with to_clip and compared with
 * corner_clip, so one table serves every projection. The later tests treat the planes as shared
 * objects: a new matrix keeps the six plane objects but gives them new normals, and containment
 * must follow changes made to a plane from outside. Matrices are 16 doubles for row vectors, with
 * the translation in elements 12 to 14.
 */
#include "collision_expect.hpp"

#include "qirno/collision/frustum_collider.hpp"
#include "qirno/collision/sphere_collider.hpp"
#include "qirno/core/exception.hpp"
#include "qirno/math/matrix.hpp"

#include "engine/core/matrix.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

using qirno_test::expect_vec;
using qirno_test::not_a_number;

// The clip position (x / w, y / w, z / w) each corner must land on.
constexpr std::array<std::array<double, 3>, 8> corner_clip{
    {{-1, 1, 0}, {1, 1, 0}, {-1, -1, 0}, {1, -1, 0}, {-1, 1, 1}, {1, 1, 1}, {-1, -1, 1}, {1, -1, 1}}};

// Multiplies the row vector (X, Y, Z, 1) by the matrix, then divides by w, which must not be zero.
// With scale 2 and translation 1, the corner (-1, 0, -0.5) gives (-1, 1, 0).
std::array<double, 3> to_clip(const std::vector<double>& m, const QIRNO_Vec3& p) {
    std::array<double, 4> c{};
    for (int j = 0; j < 4; ++j) c[j] = p.X * m[j] + p.Y * m[4 + j] + p.Z * m[8 + j] + m[12 + j];
    return {c[0] / c[3], c[1] / c[3], c[2] / c[3]};
}

// A camera at the origin looking along +X with Z up, as the library's cameras do.
std::vector<double> view_projection(const std::vector<double>& projection) {
    // With row vectors the view comes first and the projection second; swapping them gives a
    // different matrix.
    return gm::matrix_multiply(gm::matrix_build_lookat(0, 0, 0, 1, 0, 0, 0, 0, 1), projection);
}

TEST(FrustumCollider, PlanesAndCornersOfKnownMatrices) {
    QIRNO_FrustumCollider f;
    f.FromViewProjectionMatrix(QIRNO_Matrix().Raw);
    // Normals point into the volume, in the order low X, high X, high Y, low Y, near, far. Tests
    // below rely on index 4 being the near plane.
    const std::array<QIRNO_Vec3, 6> normals{QIRNO_Vec3(1, 0, 0), QIRNO_Vec3(-1, 0, 0), QIRNO_Vec3(0, -1, 0),
                                            QIRNO_Vec3(0, 1, 0), QIRNO_Vec3(0, 0, 1),  QIRNO_Vec3(0, 0, -1)};
    // A point is inside a plane when its dot product with the normal, plus the distance, is not
    // negative. At x = -1 the first plane gives -1 + 1 = 0.
    const std::array<double, 6> distances{1, 1, 1, 1, 0, 1};
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        expect_vec(*f.Planes[i]->Normal, normals[i]);
        EXPECT_DOUBLE_EQ(f.Planes[i]->Distance, distances[i]);
    }
    // Corners are ordered by X fastest, then Y from high to low, then near before far, so corner 6
    // is low X, low Y, far.
    const auto corners = f.GetCorners();
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        expect_vec(corners[i], {corner_clip[i][0], corner_clip[i][1], corner_clip[i][2]});
    }

    // scale 2 and translation (1, 1, 1): -1 <= X <= 0, -1 <= Y <= 0, -0.5 <= Z <= 0
    QIRNO_Matrix m;
    m.Raw = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 1, 1, 1, 1};
    f.FromViewProjectionMatrix(m.Raw);
    expect_vec(*f.Planes[4]->Normal, {0, 0, 1});
    // The near condition 2Z + 1 >= 0 has a normal of length 2. Dividing by it gives Z + 0.5 >= 0,
    // hence the distance 0.5.
    EXPECT_DOUBLE_EQ(f.Planes[4]->Distance, 0.5);
    expect_vec(f.GetCorners()[0], {-1, 0, -0.5});
    expect_vec(f.GetCorners()[7], {0, -1, 0});
}

TEST(FrustumCollider, PerspectiveAndOrthographicViewsBoundTheirVolumes) {
    struct Sphere {
        QIRNO_Vec3 centre;
        double radius;
        bool inside;
    };
    struct Point {
        QIRNO_Vec3 point;
        bool inside;
    };
    struct Case {
        const char* label;
        std::vector<double> projection;
        std::vector<QIRNO_Vec3> corners; // in any order
        std::vector<Point> points;
        std::vector<Sphere> spheres;
    };
    // At 90 degrees and aspect 1 the half-width equals the distance ahead, so the corners are at 1
    // and 100. The side plane is y = x: a sphere at (50, 52, 0) is 2 / sqrt(2), about 1.4, outside
    // it and reaches in with radius 3, while one at y = 60 is about 7.1 away and does not.
    const std::vector<Case> cases{
        {"perspective 90 degrees, near 1, far 100",
         gm::matrix_build_projection_perspective_fov(90, 1, 1, 100),
         {{1, -1, -1},
          {1, 1, -1},
          {1, -1, 1},
          {1, 1, 1},
          {100, -100, -100},
          {100, 100, -100},
          {100, -100, 100},
          {100, 100, 100}},
         {{{50, 0, 0}, true},
          {{50, 49, -49}, true},
          {{100, 0, 0}, true},
          {{0.5, 0, 0}, false},
          {{-10, 0, 0}, false},
          {{50, 60, 0}, false},
          {{101, 0, 0}, false},
          {{not_a_number, 0, 0}, false}},
         {{{50, 0, 0}, 1, true},
          {{0.5, 0, 0}, 0.6, true},  // straddles the near plane
          {{0.5, 0, 0}, 0.4, false}, // short of it
          {{50, 52, 0}, 3, true},    // straddles a side plane
          {{50, 60, 0}, 3, false},
          {{-10, 0, 0}, 5, false},
          {{50, 0, 0}, not_a_number, false}}},
        {"orthographic 20 by 10, near 1, far 50",
         gm::matrix_build_projection_ortho(20, 10, 1, 50),
         {{1, -10, -5}, {1, 10, -5}, {1, -10, 5}, {1, 10, 5}, {50, -10, -5}, {50, 10, -5}, {50, -10, 5}, {50, 10, 5}},
         {{{25, 0, 0}, true},
          {{25, 9.9, 4.9}, true},
          {{1, 10, 5}, true},
          {{25, 0, 5.1}, false},
          {{25, -10.1, 0}, false},
          {{0.5, 0, 0}, false},
          {{51, 0, 0}, false}},
         {{{25, 0, 0}, 1, true},
          {{25, 0, 6}, 1.5, true}, // straddles the top or bottom
          {{25, 0, 6}, 0.5, false},
          {{55, 0, 0}, 5.5, true}, // straddles the far plane
          {{55, 0, 0}, 4.5, false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const std::vector<double> vp = view_projection(c.projection);
        QIRNO_FrustumCollider f;
        f.FromViewProjectionMatrix(vp);
        // Unit normals make plane distances true lengths; without them a sphere's radius could not
        // be compared with them.
        for (const auto& p : f.Planes) EXPECT_NEAR(p->Normal->Length(), 1.0, 1e-12);

        const auto corners = f.GetCorners();
        for (int i = 0; i < 8; ++i) {
            SCOPED_TRACE(testing::Message() << "corner " << i);
            const auto clip = to_clip(vp, corners[i]);
            for (int k = 0; k < 3; ++k) EXPECT_NEAR(clip[k], corner_clip[i][k], 1e-4) << k;
            const bool expected = std::any_of(c.corners.begin(), c.corners.end(), [&](const QIRNO_Vec3& e) {
                // The tolerance grows with the corner's distance: 0.001 near the origin, but about
                // 0.17 for a corner at (100, 100, 100), whose length is about 173.
                return corners[i].Sub(e).Length() < 1e-3 * std::max(1.0, e.Length());
            });
            EXPECT_TRUE(expected) << corners[i].X << ", " << corners[i].Y << ", " << corners[i].Z;
        }
        for (const Point& p : c.points) {
            SCOPED_TRACE(testing::Message() << "point " << p.point.X << ", " << p.point.Y << ", " << p.point.Z);
            EXPECT_EQ(f.TestPoint(p.point), p.inside);
        }
        for (const Sphere& s : c.spheres) {
            SCOPED_TRACE(testing::Message() << "sphere " << s.centre.X << ", " << s.centre.Y << ", " << s.centre.Z
                                            << " radius " << s.radius);
            const QIRNO_SphereCollider sphere(s.centre, s.radius);
            EXPECT_EQ(f.TestSphere(sphere), s.inside);
            // The sphere's own method must agree with the frustum's, also for a radius that is not
            // a number.
            EXPECT_EQ(sphere.TestFrustum(f), s.inside);
        }
    }
}

TEST(FrustumCollider, ANewFrustumIsTheHalfSpaceAboveTheGround) {
    // All six planes start as z >= 0, so X and Y are unbounded.
    const QIRNO_FrustumCollider f;
    EXPECT_TRUE(f.TestPoint({3, -4, 0}));
    // Points get a tolerance of 0.00001: 0.000005 below the plane is still inside, 0.00002 is not.
    EXPECT_TRUE(f.TestPoint({0, 0, -0.000005}));
    EXPECT_FALSE(f.TestPoint({0, 0, -0.00002}));
    // The top of the sphere is at -2 + 2 = 0, and contact counts as inside. With radius 1.9 it
    // stops at -0.1.
    EXPECT_TRUE(f.TestSphere(QIRNO_SphereCollider(QIRNO_Vec3(0, 0, -2), 2)));
    EXPECT_FALSE(f.TestSphere(QIRNO_SphereCollider(QIRNO_Vec3(0, 0, -2), 1.9)));
    // six parallel planes meet nowhere
    for (const QIRNO_Vec3& c : f.GetCorners()) EXPECT_TRUE(std::isnan(c.X) && std::isnan(c.Y) && std::isnan(c.Z));
}

TEST(FrustumCollider, KeepsItsPlaneObjectsAndGivesThemNewNormals) {
    QIRNO_FrustumCollider f;
    // Copies the pointers, not the planes, so the comparison further down is one of identity.
    const auto planes = f.Planes;
    const auto before = f.Planes[0]->Normal;
    f.FromViewProjectionMatrix(QIRNO_Matrix().Raw);
    f.FromViewProjectionMatrix(view_projection(gm::matrix_build_projection_ortho(2, 2, 1, 3)));
    for (int i = 0; i < 6; ++i) EXPECT_EQ(f.Planes[i], planes[i]);
    // The normal is replaced, not overwritten, so a vector taken earlier keeps its old value (0,
    // 0, 1).
    EXPECT_NE(f.Planes[0]->Normal, before);
    expect_vec(*before, {0, 0, 1});

    // a short matrix is refused and changes nothing
    const QIRNO_Vec3 kept = *f.Planes[0]->Normal;
    const std::vector<double> shortMatrix(15, 1.0);
    // One element short of 16. The size has to be checked before the first plane is written, or a
    // refusal would leave the frustum half updated.
    EXPECT_THROW(f.FromViewProjectionMatrix(shortMatrix), QIRNO_OutOfRangeException);
    expect_vec(*f.Planes[0]->Normal, kept);

    // a matrix of zeros leaves every plane not-a-number, and such a plane rejects nothing
    f.FromViewProjectionMatrix(std::vector<double>(16, 0.0));
    // The zero normal has length 0, and normalising divides 0 by 0.
    EXPECT_TRUE(std::isnan(f.Planes[0]->Distance));
    // Comparisons with not-a-number are false, so the one that would reject the point never fires.
    // The same comparison cannot catch a point that is not a number, which must still be rejected.
    EXPECT_TRUE(f.TestPoint({1e6, -1e6, 1e6}));
    EXPECT_TRUE(f.TestSphere(QIRNO_SphereCollider(QIRNO_Vec3(1e6), 1)));
    // but a point or sphere that is not a number is outside
    EXPECT_FALSE(f.TestPoint({not_a_number, 0, 0}));

    // the camera's matrix as it holds it
    struct Camera {
        // An unrelated local type is accepted because it has a member of this name.
        std::vector<double> ViewProjectionMatrix = gm::matrix_build_identity();
    } camera;
    // Also replaces the not-a-number planes left by the zero matrix, as the point beyond x = 1
    // being rejected shows.
    EXPECT_EQ(&f.FromCamera(camera), &f);
    EXPECT_TRUE(f.TestPoint({0, 0, 0.5}));
    EXPECT_FALSE(f.TestPoint({2, 0, 0.5}));
}

// Whatever holds a plane or its Normal, a change through it shows in the
// frustum's next test, before and after a new matrix: changes in place, and
// a Normal or a plane replaced. Each change below turns the near plane
// (z >= 0, as every default plane is, and the identity's near plane) against
// a point and a sphere that lie inside.
TEST(FrustumCollider, AChangeThroughAnyHolderOfAPlaneShows) {
    const QIRNO_Vec3 inside(0, 0, 0.5);
    const QIRNO_SphereCollider sphere(inside, 0.1);
    const struct {
        const char* label;
        void (*change)(QIRNO_FrustumCollider&);
    } cases[] = {
        {"Distance through a held plane",
         [](QIRNO_FrustumCollider& f) {
             const auto held = f.Planes[4];
             // The near condition becomes z - 10 >= 0, which z = 0.5 fails.
             held->Distance = -10;
         }},
        {"the Normal in place through a held vector",
         [](QIRNO_FrustumCollider& f) {
             const auto held = f.Planes[4]->Normal;
             // The condition becomes -z >= 0; the point now lies 0.5 outside, more than the
             // sphere's radius of 0.1.
             held->Set(0, 0, -1);
         }},
        {"a new Normal",
         [](QIRNO_FrustumCollider& f) { f.Planes[4]->Normal = std::make_shared<QIRNO_Vec3>(0, 0, -1); }},
        {"a new plane",
         [](QIRNO_FrustumCollider& f) {
             f.Planes[4] = std::make_shared<QIRNO_PlaneCollider>(QIRNO_Vec3(0, 0, -1), 0);
         }},
        {"another frustum's plane",
         [](QIRNO_FrustumCollider& f) {
             // Being static, this frustum is already turned on the second pass; setting the same
             // normal again changes nothing.
             static QIRNO_FrustumCollider other;
             other.Planes[4]->Normal->Set(0, 0, -1);
             // Two frusta now share one plane object.
             f.Planes[4] = other.Planes[4];
         }},
    };
    // One turned plane is enough in both rounds, because a point has to be inside all six.
    for (const bool fromMatrix : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.label) + (fromMatrix ? ", after a matrix" : ", as made"));
            QIRNO_FrustumCollider f;
            if (fromMatrix)
                f.FromViewProjectionMatrix(QIRNO_Matrix().Raw);
            // Testing before the change matters: planes remembered from this first test would give
            // a stale answer after it.
            ASSERT_TRUE(f.TestPoint(inside));
            ASSERT_TRUE(f.TestSphere(sphere));
            c.change(f);
            EXPECT_FALSE(f.TestPoint(inside));
            EXPECT_FALSE(f.TestSphere(sphere));
        }
    }
}

} // namespace
