/*
 * Checks the layout, order and precision of the engine's 4 x 4 matrices. Sixteen numbers are
 * stored row by row, points are row vectors multiplied from the left, and translation sits in
 * elements 12 to 14. Builders and products return doubles that hold float values, so some checks
 * compare exactly and others allow a tolerance. The helpers compare matrices and points, and
 * project supplies the divide by w that matrix_transform_vertex leaves out. Tests that set the
 * current matrices share global state, which the fixture resets after each test.
 */
#include "engine/core/error.hpp"
#include "engine/core/math.hpp"
#include "engine/core/matrix.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <span>
#include <numbers>
#include <string>
#include <vector>

namespace {

using Matrix = std::vector<double>;

// Expected values are worked out in double while the engine rounds to float, so entries near 1 may
// differ by about 1e-7.
constexpr double float_tolerance = 1e-6;

void expect_matrix_near(const Matrix& got, const Matrix& expected, double tolerance = float_tolerance) {
    // A fatal check leaves this helper only, not the calling test, and keeps the loop from reading
    // past a short matrix.
    ASSERT_EQ(got.size(), 16u);
    ASSERT_EQ(expected.size(), 16u);
    for (std::size_t i = 0; i < 16; ++i) {
        EXPECT_NEAR(got[i], expected[i], tolerance) << "element " << i;
    }
}

// Every element a float widened to a real.
void expect_float_rounded(const Matrix& m) {
    for (std::size_t i = 0; i < m.size(); ++i) {
        // Going to float and back changes a double that has more precision than a float holds, so
        // equality proves the element was rounded.
        EXPECT_EQ(m[i], double(float(m[i]))) << "element " << i;
    }
}

// The point (x, y, z, 1) times m, with the divide by w a projection needs.
std::array<double, 3> project(const Matrix& m, double x, double y, double z) {
    double out[4];
    for (int c = 0; c < 4; ++c) {
        // Column c of the row-vector product: x, y and z weight the first three rows, and the last
        // row is added whole because the point's w is 1.
        out[c] = x * m[c] + y * m[4 + c] + z * m[8 + c] + m[12 + c];
    }
    // out[3] must not be 0. For the perspective matrix it equals z, so callers pass points in
    // front of the eye.
    return {out[0] / out[3], out[1] / out[3], out[2] / out[3]};
}

void expect_point_near(std::array<double, 3> got, std::array<double, 3> expected, double tolerance = 1e-5) {
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_NEAR(got[i], expected[i], tolerance) << "coordinate " << i;
    }
}

class EngineMatrix : public testing::Test {
protected:
    // The current matrices outlive a test, and later tests expect to find identity in them.
    void TearDown() override { gm::detail::reset_current_matrices(); }
};

TEST_F(EngineMatrix, IdentityAndTranslationLayout) {
    EXPECT_EQ(gm::matrix_build_identity(), (Matrix{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}));
    EXPECT_EQ(gm::matrix_build(1, 2, 3, 0, 0, 0, 1, 1, 1), (Matrix{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1}));
    EXPECT_EQ(gm::matrix_build(0, 0, 0, 0, 0, 0, 2, 3, 4), (Matrix{2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 0, 0, 0, 1}));
    const Matrix m = gm::matrix_build(0.1, 0, 0, 0, 0, 0, 1, 1, 1);
    // 0.1f widened to double is not 0.1, so this tells a float-rounded element from an unrounded
    // one.
    EXPECT_EQ(m[12], double(0.1f));
}

TEST_F(EngineMatrix, RotationIsTheProductRyRxRz) {
    struct Case {
        double a, b, c; // about X, Y, Z in degrees
    };
    // Single angles test each axis alone, mixed ones the order of the product, and the rest cover
    // negative angles and angles past 90.
    const Case cases[] = {{30, 0, 0}, {0, 40, 0}, {0, 0, 50}, {30, 40, 50}, {-75, 120, 200}, {90, 90, 90}};
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "angles " << k.a << ", " << k.b << ", " << k.c);
        const double d = std::numbers::pi / 180;
        const double sa = std::sin(k.a * d), ca = std::cos(k.a * d);
        const double sb = std::sin(k.b * d), cb = std::cos(k.b * d);
        const double sc = std::sin(k.c * d), cc = std::cos(k.c * d);
        // This is Ry * Rx * Rz multiplied out, row by row. With only c set it shrinks to rows (cc,
        // -sc, 0) and (sc, cc, 0), the plain turn about Z.
        const Matrix expected = {cb * cc + sa * sb * sc, sa * sb * cc - cb * sc, ca * sb, 0, ca * sc, ca * cc, -sa, 0,
                                 sa * cb * sc - sb * cc, sb * sc + sa * cb * cc, ca * cb, 0, 0,       0,       0,   1};
        const Matrix m = gm::matrix_build(0, 0, 0, k.a, k.b, k.c, 1, 1, 1);
        expect_matrix_near(m, expected);
        expect_float_rounded(m);
    }
    // the single-axis senses: (0,1,0) by Rx(90) -> (0,0,-1), (1,0,0) by Ry(90) -> (0,0,1), by Rz(90) -> (0,-1,0)
    expect_matrix_near(gm::matrix_build(0, 0, 0, 0, 0, 90, 1, 1, 1), {0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
    expect_point_near(gm::matrix_transform_vertex(gm::matrix_build(0, 0, 0, 90, 0, 0, 1, 1, 1), 0, 1, 0), {0, 0, -1});
    expect_point_near(gm::matrix_transform_vertex(gm::matrix_build(0, 0, 0, 0, 90, 0, 1, 1, 1), 1, 0, 0), {0, 0, 1});
}

TEST_F(EngineMatrix, BuildScalesThenRotatesThenTranslates) {
    // The three scale factors differ on purpose: an equal scale on every axis commutes with a
    // rotation and could not reveal a swapped order.
    const Matrix s = gm::matrix_build(0, 0, 0, 0, 0, 0, 2, 3, 4);
    const Matrix r = gm::matrix_build(0, 0, 0, 10, 20, 30, 1, 1, 1);
    const Matrix t = gm::matrix_build(5, 6, 7, 0, 0, 0, 1, 1, 1);
    const Matrix all = gm::matrix_build(5, 6, 7, 10, 20, 30, 2, 3, 4);
    // A tolerance is needed because each product in the chain rounds to float once more.
    expect_matrix_near(all, gm::matrix_multiply(gm::matrix_multiply(s, r), t));
    // and not rotation before scale
    const Matrix rs = gm::matrix_multiply(gm::matrix_multiply(r, s), t);
    double difference = 0;
    for (int i = 0; i < 16; ++i) {
        difference += std::fabs(rs[i] - all[i]);
    }
    EXPECT_GT(difference, 0.1);
}

TEST_F(EngineMatrix, MultiplyAppliesTheFirstArgumentFirst) {
    const Matrix scale = gm::matrix_build(0, 0, 0, 0, 0, 0, 2, 2, 2);
    const Matrix move = gm::matrix_build(1, 0, 0, 0, 0, 0, 1, 1, 1);
    // Scaling first takes x to 2x + 1, so the offset stays 1. Moving first gives 2(x + 1), which
    // doubles the offset to 2.
    EXPECT_EQ(gm::matrix_multiply(scale, move)[12], 1);
    EXPECT_EQ(gm::matrix_multiply(move, scale)[12], 2);
    // each element a sum of float products, rounded to float
    Matrix a(16), b(16);
    // Most of these values have no exact float form, so the rounding of the inputs is tested along
    // with that of the sums.
    for (int i = 0; i < 16; ++i) {
        a[i] = 0.1 * (i + 1);
        b[i] = 1.0 / (i + 3);
    }
    const Matrix p = gm::matrix_multiply(a, b);
    expect_float_rounded(p);
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            // The expected sum starts with the k = 0 product and adds the others in order, in
            // float. The check is exact, and float addition depends on order, so regrouping the
            // terms in the engine can change the last bit.
            float s = float(a[r * 4]) * float(b[c]);
            for (int k = 1; k < 4; ++k) {
                s += float(a[r * 4 + k]) * float(b[k * 4 + c]);
            }
            EXPECT_EQ(p[r * 4 + c], double(s)) << "row " << r << " column " << c;
        }
    }
}

TEST_F(EngineMatrix, TransformVertexIsSinglePrecisionWithoutDivide) {
    const auto identity = gm::matrix_build_identity();
    const auto v = gm::matrix_transform_vertex(identity, 0.1, 0.2, 0.3);
    EXPECT_EQ(v[0], double(0.1f));
    EXPECT_EQ(v[1], double(0.2f));
    EXPECT_EQ(v[2], double(0.3f));
    Matrix projective = identity;
    // For the point (1, 2, 3) these two elements give w = 1 * 5 + 3 = 8. A divide would return
    // (0.125, 0.25, 0.375); the zero tolerance demands the coordinates untouched.
    projective[3] = 5;
    projective[15] = 3;
    expect_point_near(gm::matrix_transform_vertex(projective, 1, 2, 3), {1, 2, 3}, 0);
}

TEST_F(EngineMatrix, LookAtIsLeftHandedViewAlongZ) {
    // eye at the origin looking along +X with Z up: forward maps to +z, up to
    // +y, and x is up x forward, which is world +Y
    const Matrix view = gm::matrix_build_lookat(0, 0, 0, 1, 0, 0, 0, 0, 1);
    expect_point_near(gm::matrix_transform_vertex(view, 5, 0, 0), {0, 0, 5});
    expect_point_near(gm::matrix_transform_vertex(view, 0, 0, 2), {0, 2, 0});
    expect_point_near(gm::matrix_transform_vertex(view, 0, 3, 0), {3, 0, 0});
    // an up that is not perpendicular to the view is straightened
    const Matrix tilted = gm::matrix_build_lookat(0, 0, 0, 1, 0, 0, 1, 0, 1);
    expect_matrix_near(tilted, view);
    // a moved eye: the target lands on the view axis at its distance
    const Matrix moved = gm::matrix_build_lookat(10, 20, 30, 10, 20, 0, 0, 1, 0);
    expect_point_near(gm::matrix_transform_vertex(moved, 10, 20, 0), {0, 0, 30});
    expect_point_near(gm::matrix_transform_vertex(moved, 10, 20, 30), {0, 0, 0});
    expect_float_rounded(moved);
}

TEST_F(EngineMatrix, PerspectiveMapsNearAndFarToDepthZeroAndOne) {
    // Arguments are the vertical angle in degrees, the aspect, and the near and far distances.
    const Matrix p = gm::matrix_build_projection_perspective_fov(90, 2, 1, 100);
    expect_point_near(project(p, 0, 0, 1), {0, 0, 0});
    expect_point_near(project(p, 0, 0, 100), {0, 0, 1});
    // the edges of the frustum: fov 90 reaches y = z, aspect 2 reaches x = 2z
    expect_point_near(project(p, 0, 10, 10), {0, 1, project(p, 0, 0, 10)[2]});
    expect_point_near(project(p, 20, 0, 10), {1, 0, project(p, 0, 0, 10)[2]});
    // Elements 11 and 15 make w equal to the view-space z, which is what the divide relies on.
    EXPECT_EQ(p[11], 1);
    EXPECT_EQ(p[15], 0);
    // a negative aspect flips x
    const Matrix flipped = gm::matrix_build_projection_perspective_fov(90, -2, 1, 100);
    expect_point_near(project(flipped, 20, 0, 10), {-1, 0, project(p, 0, 0, 10)[2]});
}

TEST_F(EngineMatrix, OrthoMapsTheBoxToTheUnitCube) {
    const Matrix o = gm::matrix_build_projection_ortho(200, 100, 10, 110);
    // x and y run from -1 to 1, but depth from 0 to 1. Half of the width 200 is 100, which maps to
    // 1.
    expect_point_near(project(o, 100, 50, 10), {1, 1, 0});
    expect_point_near(project(o, -100, -50, 110), {-1, -1, 1});
    // Unlike perspective, depth is linear: 60 is midway between 10 and 110 and gives 0.5.
    expect_point_near(project(o, 0, 0, 60), {0, 0, 0.5});
    // A negative height turns y over, so 50 now lands at -1.
    const Matrix flipped = gm::matrix_build_projection_ortho(200, -100, 10, 110);
    expect_point_near(project(flipped, 0, 50, 10), {0, -1, 0});
}

TEST_F(EngineMatrix, CurrentMatricesStoreFloats) {
    for (int type : {gm::matrix_view, gm::matrix_projection, gm::matrix_world}) {
        SCOPED_TRACE(testing::Message() << "type " << type);
        // Later rounds also prove that setting one slot left the next one at identity.
        EXPECT_EQ(gm::matrix_get(type), gm::matrix_build_identity());
        Matrix m = gm::matrix_build_identity();
        m[12] = 0.1;
        // Gives each slot its own value, so the checks after the loop can tell them apart: view,
        // type 0, holds 2 and world, type 2, holds 4.
        m[0] = type + 2;
        gm::matrix_set(type, m);
        const Matrix back = gm::matrix_get(type);
        EXPECT_EQ(back[12], double(0.1f));
        EXPECT_EQ(back[0], type + 2);
        // The internal copy is compared with a float directly, so the rounding happens when the
        // matrix is stored.
        EXPECT_EQ(gm::detail::current_matrix(type)[12], 0.1f);
    }
    // the slots are separate
    EXPECT_EQ(gm::matrix_get(gm::matrix_view)[0], 2);
    EXPECT_EQ(gm::matrix_get(gm::matrix_world)[0], 4);
}

TEST_F(EngineMatrix, BadArgumentsAreEngineErrors) {
    struct Case {
        std::string label;
        std::size_t length;
    };
    // 15 and 17 sit on either side of the one valid length, 16.
    for (const Case& c : {Case{"empty", 0}, Case{"one short", 15}, Case{"one long", 17}}) {
        SCOPED_TRACE(c.label);
        const Matrix wrong(c.length, 1.0);
        const Matrix identity = gm::matrix_build_identity();
        try {
            gm::matrix_set(gm::matrix_world, wrong);
            // ADD_FAILURE does not leave the test, so the checks below still run.
            ADD_FAILURE() << "matrix_set accepted " << c.length << " elements";
        } catch (const gm::Error& e) {
            // The message has to quote the length that was passed.
            EXPECT_NE(std::string(e.what()).find(std::to_string(c.length)), std::string::npos) << e.what();
        }
        EXPECT_EQ(gm::matrix_get(gm::matrix_world), identity) << "a rejected set changed the matrix";
        EXPECT_THROW(gm::matrix_multiply(wrong, identity), gm::Error);
        EXPECT_THROW(gm::matrix_multiply(identity, wrong), gm::Error);
        EXPECT_THROW(gm::matrix_transform_vertex(wrong, 0, 0, 0), gm::Error);
    }
    // Valid types are 0 to 2, so 3 and -1 are the nearest values outside.
    EXPECT_THROW(gm::matrix_get(3), gm::Error);
    EXPECT_THROW(gm::matrix_set(-1, gm::matrix_build_identity()), gm::Error);
}

TEST_F(EngineMatrix, InPlaceMultiplyMatchesTheAllocatingFormForEveryAliasing) {
    // Two unlike matrices are used, since a product of similar ones could hide swapped operands.
    const Matrix a = gm::matrix_build(1.5, -2, 3, 10, 20, 30, 1, 2, 0.5);
    const Matrix b = gm::matrix_build(-4, 0.25, 7, -45, 5, 80, 3, 0.1, 2);
    const Matrix want = gm::matrix_multiply(a, b);
    const Matrix square = gm::matrix_multiply(a, a);
    std::array<double, 16> x{}, y{}, out{};
    std::copy(a.begin(), a.end(), x.begin());
    std::copy(b.begin(), b.end(), y.begin());

    gm::matrix_multiply(x, y, out);
    EXPECT_TRUE(std::equal(out.begin(), out.end(), want.begin())) << "separate output";
    std::array<double, 16> left = x;
    // With the output on top of an operand, writing element 0 at once would destroy a value still
    // needed for element 1. The result must therefore be complete, or the operand copied, before
    // anything is overwritten.
    gm::matrix_multiply(left, y, left);
    EXPECT_TRUE(std::equal(left.begin(), left.end(), want.begin())) << "output is the left operand";
    std::array<double, 16> right = y;
    gm::matrix_multiply(x, right, right);
    EXPECT_TRUE(std::equal(right.begin(), right.end(), want.begin())) << "output is the right operand";
    std::array<double, 16> both = x;
    gm::matrix_multiply(both, both, both);
    EXPECT_TRUE(std::equal(both.begin(), both.end(), square.begin())) << "output is both operands";

    // the fixed-size transform gives what the checked one does
    for (const auto& p : {std::array<double, 3>{0.1, 0, 0}, {1, -2, 3}, {1e7, 0.5, -0.25}}) {
        // Compared without tolerance: both forms must do the same float arithmetic.
        EXPECT_EQ(gm::matrix_transform_vertex(x, p[0], p[1], p[2]),
                  gm::matrix_transform_vertex(std::span<const double>(a), p[0], p[1], p[2]));
    }
}

TEST(EngineTrig, SincosGivesTheBitsOfSinAndCos) {
    // 1e-6 and the value close to pi have sines below the epsilon, so sincos has to snap to zero
    // just as gm::sin does.
    for (double angle : {0.0, -0.0, 1e-6, 0.5, 1.0, 3.14159265358979, -2.5, 100.0, 1e6}) {
        SCOPED_TRACE(angle);
        double s = 0, c = 0;
        gm::sincos(angle, s, c);
        EXPECT_EQ(s, gm::sin(angle));
        EXPECT_EQ(c, gm::cos(angle));
    }
}

} // namespace
