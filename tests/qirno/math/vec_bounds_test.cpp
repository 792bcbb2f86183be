/*
 * Checks clamping, component-wise extremes, interpolation, barycentric points and matrix
 * transforms of the two-, three- and four-component vectors against results worked out by hand.
 * Results go mainly through expect_exact, which compares component by component and lets an
 * expected NaN match a NaN. Small integers and binary fractions keep that comparison exact, while
 * 0.1 appears where rounding itself is the subject. Matrices are 16-element arrays, mostly an
 * identity with an offset written in by translation(), or the numbers 1 to 16.
 */
#include "engine/core/error.hpp"
#include "engine/core/matrix.hpp"
#include "qirno/math/vec2.hpp"
#include "qirno/math/vec3.hpp"
#include "qirno/math/vec4.hpp"
#include "vec_expect.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

using qirno_test::expect_exact;
using qirno_test::expect_near;

namespace {

constexpr double not_a_number = std::numeric_limits<double>::quiet_NaN();

// The results are those of raising to the lower bound first and cutting to the upper bound second:
// 3 between 5 and 4 goes to 5, then to 4. Comparisons with NaN are false, so a NaN bound moves
// nothing and a NaN component passes through.
TEST(VecClamp, UpperBoundWinsWhereBoundsCross) {
    struct Case {
        std::string label;
        QIRNO_Vec3 v, lo, hi;
        std::array<double, 3> expected;
    };
    const Case cases[] = {
        {"inside and outside", {5, -5, 0.5}, {0, 0, 0}, {1, 1, 1}, {1, 0, 0.5}},
        {"crossed bounds give the upper", {3, 3, 3}, {5, 0, 5}, {4, 10, 4}, {4, 3, 4}},
        {"NaN bounds are ignored", {2, 2, 2}, {not_a_number, 0, 0}, {1, not_a_number, 1}, {1, 2, 1}},
        {"NaN component stays", {not_a_number, 0, 0}, {0, 0, 0}, {1, 1, 1}, {not_a_number, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        expect_exact<3>(c.v.Clamp(c.lo, c.hi), c.expected);
    }
    expect_exact<2>(QIRNO_Vec2(3, 3).Clamp(QIRNO_Vec2(5, 0), QIRNO_Vec2(4, 10)), {4, 3});
}

// The argument's component is taken only where it is strictly greater (Maximize) or strictly
// smaller (Minimize). A NaN on either side makes that comparison false, so 1 survives a NaN
// argument and a NaN in the called vector survives a 1.
TEST(VecMaximize, StrictComparisonKeepsTheCalledVectorOnTiesAndNaN) {
    const QIRNO_Vec3 a(1, 5, -2), b(3, 2, -2);
    expect_exact<3>(a.Maximize(b), {3, 5, -2});
    expect_exact<3>(a.Minimize(b), {1, 2, -2});
    // Both calls above return a new vector, so the called one must still hold its first values.
    expect_exact<3>(a, {1, 5, -2});
    expect_exact<3>(a.Maximize(QIRNO_Vec3(not_a_number, 0, 0)), {1, 5, 0});
    expect_exact<3>(QIRNO_Vec3(not_a_number, 0, 0).Minimize(a), {not_a_number, 0, -2});
}

// Each component follows from + (to - from) * factor even outside 0 to 1: factor 2 takes Y to 20 *
// 2 = 40, and -1 takes it to -20.
TEST(VecLerp, FactorIsNotClamped) {
    const QIRNO_Vec3 from(0, 0, 0), to(10, 20, -10);
    struct Case {
        double factor;
        std::array<double, 3> expected;
    };
    const Case cases[] = {
        {0.5, {5, 10, -5}}, {2, {20, 40, -20}}, {-1, {-10, -20, 10}}, {0, {0, 0, 0}}, {1, {10, 20, -10}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "factor " << c.factor);
        expect_exact<3>(from.Lerp(to, c.factor), c.expected);
    }
    expect_exact<4>(QIRNO_Vec4(1, 1, 1, 0).Lerp(QIRNO_Vec4(3, 3, 3, 1), 0.5), {2, 2, 2, 0.5});
}

// The first weight belongs to the second point, the second weight to the third, and the first
// point gets what is left. Weights 0.25 and 0.25 give X = 0.25 * 4 = 1 and Y = 0.25 * 4 = 1.
TEST(VecFromBarycentric, WeightsAndAliasing) {
    const QIRNO_Vec3 p1(0, 0, 0), p2(4, 0, 0), p3(0, 4, 0);
    QIRNO_Vec3 v(7, 7, 7);
    EXPECT_EQ(&v.FromBarycentric(p1, p2, p3, 0.25, 0.25), &v);
    expect_exact<3>(v, {1, 1, 0});
    v.FromBarycentric(p1, p2, p3, 0, 0);
    expect_exact<3>(v, {0, 0, 0});
    v.FromBarycentric(p1, p2, p3, 1, 0);
    expect_exact<3>(v, {4, 0, 0});

    // the called vector passed as each of the three points
    const QIRNO_Vec2 a(2, 2), b(6, 2), c(2, 6);
    struct Case {
        std::string label;
        int alias; // which point is the called vector: 1, 2 or 3
    };
    for (const Case& k : {Case{"as P1", 1}, Case{"as P2", 2}, Case{"as P3", 3}}) {
        SCOPED_TRACE(k.label);
        QIRNO_Vec2 expected;
        // The reference result goes into a separate vector, so none of its inputs can change
        // during the calculation.
        expected.FromBarycentric(a, b, c, 0.5, 0.25);
        QIRNO_Vec2 self = k.alias == 1 ? a : (k.alias == 2 ? b : c);
        // Both branches of each conditional are lvalues of the same class, so the result is a
        // reference and not a copy. The chosen argument really is the vector being written.
        self.FromBarycentric(k.alias == 1 ? self : a, k.alias == 2 ? self : b, k.alias == 3 ? self : c, 0.5, 0.25);
        expect_exact<2>(self, {expected.X, expected.Y});
    }
    // Fixes the aliased result by hand, since the loop only compares two calls with each other: X
    // = 2 + 0.5 * (6 - 2) = 4, Y = 2 + 0.25 * (6 - 2) = 3.
    QIRNO_Vec2 p(2, 2);
    p.FromBarycentric(p, b, c, 0.5, 0.25);
    expect_exact<2>(p, {4, 3});
}

// Elements 12 to 14 are the row that a row vector's W multiplies, so the offset applies in full at
// W 1 and vanishes at W 0.
std::vector<double> translation(double x, double y, double z) {
    auto m = gm::matrix_build_identity();
    m[12] = x;
    m[13] = y;
    m[14] = z;
    return m;
}

// The shorter vectors behave as if filled up with Z 0 and W 1, which is why both of them pick up
// the offset.
TEST(VecTransform, RowVectorTimesTheMatrix) {
    const auto m = translation(10, 20, 30);
    expect_exact<4>(QIRNO_Vec4(1, 2, 3, 1).Transform(m), {11, 22, 33, 1});
    expect_exact<4>(QIRNO_Vec4(1, 2, 3, 0).Transform(m), {1, 2, 3, 0});
    expect_exact<3>(QIRNO_Vec3(1, 2, 3).Transform(m), {11, 22, 33});
    expect_exact<2>(QIRNO_Vec2(1, 2).Transform(m), {11, 22});

    // a general matrix: each result is a column of it
    std::vector<double> g(16);
    // Result component k sums elements k, k + 4, k + 8 and k + 12, weighted by X, Y, Z and W. All
    // ones give 1 + 5 + 9 + 13 = 28 first; the Vec2 has no Z share, so it gives 1 + 5 + 13 = 19.
    for (int i = 0; i < 16; ++i) {
        g[i] = i + 1;
    }
    expect_exact<4>(QIRNO_Vec4(1, 0, 0, 0).Transform(g), {1, 2, 3, 4});
    expect_exact<4>(QIRNO_Vec4(0, 1, 0, 0).Transform(g), {5, 6, 7, 8});
    expect_exact<4>(QIRNO_Vec4(1, 1, 1, 1).Transform(g), {28, 32, 36, 40});
    expect_exact<3>(QIRNO_Vec3(1, 1, 1).Transform(g), {28, 32, 36});
    expect_exact<2>(QIRNO_Vec2(1, 1).Transform(g), {19, 22});
}

TEST(VecTransform, Vec2AndVec3InSinglePrecisionVec4InDouble) {
    const auto identity = gm::matrix_build_identity();
    EXPECT_EQ(QIRNO_Vec4(0.1, 0, 0, 1).Transform(identity).X, 0.1);
    EXPECT_EQ(QIRNO_Vec3(0.1, 0, 0).Transform(identity).X, double(0.1f));
    // Guards the checks around it: if the two values were equal, they could not tell single from
    // double precision.
    EXPECT_NE(double(0.1f), 0.1);
    EXPECT_EQ(QIRNO_Vec2(0.1, 0.2).Transform(identity).Y, double(0.2f));
}

// With these elements W would come out as 4 * 7 - 5 * 2 + 6 * 0.5 + 9 = 30. The unchanged result
// shows that nothing is divided by it.
TEST(VecTransform, Vec3IgnoresTheLastColumn) {
    auto m = translation(1, 2, 3);
    const auto plain = QIRNO_Vec3(4, 5, 6).Transform(m);
    m[3] = 7;
    m[7] = -2;
    m[11] = 0.5;
    m[15] = 9;
    expect_exact<3>(QIRNO_Vec3(4, 5, 6).Transform(m), {plain.X, plain.Y, plain.Z});
    expect_near<3>(plain, {5, 7, 9});
}

// Fifteen elements are one too few, even for the Vec2, whose result does not depend on all
// sixteen.
TEST(VecTransform, OnlyAShorterMatrixIsAnEngineError) {
    const std::vector<double> shortMatrix(15, 1.0);
    EXPECT_THROW((void)QIRNO_Vec2(1).Transform(shortMatrix), gm::Error);
    EXPECT_THROW((void)QIRNO_Vec3(1).Transform(shortMatrix), gm::Error);
    EXPECT_THROW((void)QIRNO_Vec4(1).Transform(shortMatrix), gm::Error);

    // a longer array is read for its first 16 elements, as QIRNO_Matrix reads it
    std::vector<double> longMatrix = translation(10, 20, 30);
    longMatrix.insert(longMatrix.end(), {99, 99, 99});
    expect_exact<4>(QIRNO_Vec4(1, 2, 3, 1).Transform(longMatrix), {11, 22, 33, 1});
    expect_exact<3>(QIRNO_Vec3(1, 2, 3).Transform(longMatrix), {11, 22, 33});
    expect_exact<2>(QIRNO_Vec2(1, 2).Transform(longMatrix), {11, 22});
}

} // namespace
