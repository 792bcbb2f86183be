/*
 * Checks lengths, dot and cross products, normalising, length clamping, reflection and
 * orthonormalising of the vector classes. Tables of cases carry a label into SCOPED_TRACE, so a
 * failure names its row. Exact comparison is used where the arithmetic comes out even, and
 * expect_near where a division or scaling may round. Several cases sit at the edges: NaN, the zero
 * vector, squares that underflow and lengths near the epsilon.
 */
#include "engine/core/error.hpp"
#include "qirno/math/vec2.hpp"
#include "qirno/math/vec3.hpp"
#include "qirno/math/vec4.hpp"
#include "vec_expect.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

using qirno_test::expect_exact;
using qirno_test::expect_near;

namespace {

constexpr double not_a_number = std::numeric_limits<double>::quiet_NaN();

// The values are chosen for whole roots, such as 4 + 9 + 36 = 49 with length 7, so plain equality
// works.
TEST(VecLength, OverTheClassComponents) {
    EXPECT_EQ(QIRNO_Vec2(3, 4).Length(), 5);
    EXPECT_EQ(QIRNO_Vec2(3, 4).LengthSqr(), 25);
    EXPECT_EQ(QIRNO_Vec3(2, 3, 6).Length(), 7);
    EXPECT_EQ(QIRNO_Vec4(1, 1, 1, 1).Length(), 2);
    EXPECT_EQ(QIRNO_Vec3(1, 2, 3).Dot(QIRNO_Vec3(4, -5, 6)), 12);
    EXPECT_EQ(QIRNO_Vec3(1, 0, 0).Dot(QIRNO_Vec3(0, 1, 0)), 0);
    EXPECT_EQ(QIRNO_Vec4(1, 2, 3, 4).Dot(QIRNO_Vec4(1, 1, 1, 1)), 10);
}

// Length, Normalize and ClampLength all need a square root, and a NaN under it raises the engine's
// error. LengthSqr and Dot only multiply and add, so there the NaN travels on to the caller.
TEST(VecLength, NaNComponentIsAnEngineErrorOnlyWhereARootIsTaken) {
    const QIRNO_Vec3 v(not_a_number, 0, 0);
    EXPECT_THROW((void)v.Length(), gm::Error);
    EXPECT_THROW((void)v.Normalize(), gm::Error);
    EXPECT_THROW((void)v.ClampLength(1, 2), gm::Error);
    EXPECT_TRUE(std::isnan(v.LengthSqr()));
    EXPECT_TRUE(std::isnan(v.Dot(QIRNO_Vec3(1))));
}

// Swapping the operands flips the sign. The general case works out as 2 * 6 - 3 * 5 = -3, 3 * 4 -
// 1 * 6 = 6 and 1 * 5 - 2 * 4 = -3.
TEST(VecCross, RightHanded) {
    struct Case {
        std::string label;
        QIRNO_Vec3 a, b;
        std::array<double, 3> expected;
    };
    const Case cases[] = {
        {"x cross y", {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {"y cross x", {0, 1, 0}, {1, 0, 0}, {0, 0, -1}},
        {"with itself", {2, 3, 4}, {2, 3, 4}, {0, 0, 0}},
        {"general", {1, 2, 3}, {4, 5, 6}, {-3, 6, -3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        expect_exact<3>(c.a.Cross(c.b), c.expected);
    }
}

TEST(VecNormalize, OnlyTheExactZeroVectorStaysZero) {
    expect_exact<3>(QIRNO_Vec3(0, 0, 4).Normalize(), {0, 0, 1});
    // a squared length below the epsilon is still a direction
    expect_exact<3>(QIRNO_Vec3(0.001, 0, 0).Normalize(), {1, 0, 0});
    // The square, 1e-200, is still a double above zero, so the length can be divided out. For
    // 1e-200 the square would be 1e-400, below the smallest double, and the vector comes back
    // unchanged.
    expect_exact<3>(QIRNO_Vec3(1e-100, 0, 0).Normalize(), {1, 0, 0});
    // a square that underflows to zero counts as zero
    expect_exact<3>(QIRNO_Vec3(1e-200, 0, 0).Normalize(), {1e-200, 0, 0});
    expect_exact<3>(QIRNO_Vec3(0, 0, 0).Normalize(), {0, 0, 0});
    expect_exact<4>(QIRNO_Vec4(0, 0, 0, 2).Normalize(), {0, 0, 0, 1});
    expect_near<2>(QIRNO_Vec2(3, 4).Normalize(), {0.6, 0.8});
}

// The upper bound wins when the bounds cross: with 4 and 2, lengths 5 and 1 both end at 2. In the
// diagonal case length 5 is cut to 1, which scales (3, 4) to (0.6, 0.8).
TEST(VecClampLength, ClampsTheLengthKeepingTheDirection) {
    struct Case {
        std::string label;
        QIRNO_Vec3 v;
        double min, max;
        std::array<double, 3> expected;
    };
    const Case cases[] = {
        {"too long", {0, 0, 5}, 1, 2, {0, 0, 2}},
        {"too short", {0, 0, 0.5}, 1, 2, {0, 0, 1}},
        {"in range", {0, 0, 1.5}, 1, 2, {0, 0, 1.5}},
        {"crossed bounds, long", {0, 0, 5}, 4, 2, {0, 0, 2}},
        {"crossed bounds, short", {0, 0, 1}, 4, 2, {0, 0, 2}},
        {"diagonal", {3, 4, 0}, 0, 1, {0.6, 0.8, 0}},
        // no direction to scale along: the zero vector, never NaN
        {"zero vector", {0, 0, 0}, 1, 2, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        expect_near<3>(c.v.ClampLength(c.min, c.max), c.expected);
    }
    expect_exact<2>(QIRNO_Vec2(0, 0).ClampLength(1, 2), {0, 0});
    expect_exact<4>(QIRNO_Vec4(0, 0, 0, 0).ClampLength(1, 2), {0, 0, 0, 0});
}

// The result is v - 2 * (v dot n) * n, with n used at the length given. For n = (0, 2, 0) the dot
// product is -2, so Y becomes -1 + 2 * 2 * 2 = 7; a unit normal gives 1.
TEST(VecReflect, NormalIsNotNormalised) {
    expect_exact<3>(QIRNO_Vec3(1, -1, 0).Reflect(QIRNO_Vec3(0, 1, 0)), {1, 1, 0});
    expect_exact<3>(QIRNO_Vec3(1, -1, 0).Reflect(QIRNO_Vec3(0, 2, 0)), {1, 7, 0});
    expect_exact<2>(QIRNO_Vec2(1, -1).Reflect(QIRNO_Vec2(0, 1)), {1, 1});
    expect_exact<4>(QIRNO_Vec4(1, 1, 1, -1).Reflect(QIRNO_Vec4(0, 0, 0, 1)), {1, 1, 1, 1});
}

// On success the called vector becomes a unit vector, and the argument becomes the unit vector of
// its part perpendicular to it: (1, 1, 0) loses (1, 0, 0) and leaves (0, 1, 0). On failure both
// stay as they were, not even normalised. The epsilon is 0.00001 and is held against the length of
// the perpendicular part, not its square: 0.000015 passes although its square is far smaller.
TEST(VecOrthonormalize, ThresholdIsTheEpsilonExactly) {
    struct Case {
        std::string label;
        QIRNO_Vec3 self, v;
        bool result;
        std::array<double, 3> self_after, v_after;
    };
    const Case cases[] = {
        {"general", {2, 0, 0}, {1, 1, 0}, true, {1, 0, 0}, {0, 1, 0}},
        {"antiparallel", {2, 0, 0}, {-3, 0, 0}, false, {2, 0, 0}, {-3, 0, 0}},
        {"same direction", {2, 0, 0}, {2, 0, 0}, false, {2, 0, 0}, {2, 0, 0}},
        {"perpendicular part below epsilon", {1, 0, 0}, {1, 0.000005, 0}, false, {1, 0, 0}, {1, 0.000005, 0}},
        {"perpendicular part twice the epsilon", {1, 0, 0}, {1, 0.00002, 0}, true, {1, 0, 0}, {0, 1, 0}},
        {"perpendicular part between epsilon and twice it", {1, 0, 0}, {1, 0.000015, 0}, true, {1, 0, 0}, {0, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The call changes both vectors, so it works on copies of the constant case.
        QIRNO_Vec3 self = c.self, v = c.v;
        EXPECT_EQ(self.Orthonormalize(v), c.result);
        expect_near<3>(self, c.self_after);
        expect_near<3>(v, c.v_after);
    }
    // the vector given as its own partner leaves no perpendicular part
    QIRNO_Vec3 same(0, 3, 4);
    // Both names refer to one object here, so a normalisation done before the check would show up
    // as a changed vector.
    EXPECT_FALSE(same.Orthonormalize(same));
    expect_exact<3>(same, {0, 3, 4});
}

} // namespace
