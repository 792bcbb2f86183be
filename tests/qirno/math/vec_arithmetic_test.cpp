/*
 * Checks component-wise arithmetic, rounding, and the largest and smallest component of the
 * vectors. Arithmetic returns a new vector of the called vector's type and leaves both operands
 * alone. Overflow, infinities and NaN are expected results here, not errors, so they appear next
 * to ordinary numbers.
 */
#include "qirno/math/vec2.hpp"
#include "qirno/math/vec3.hpp"
#include "qirno/math/vec4.hpp"
#include "vec_expect.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <type_traits>

using qirno_test::expect_exact;

namespace {

constexpr double infinite = std::numeric_limits<double>::infinity();
constexpr double not_a_number = std::numeric_limits<double>::quiet_NaN();

TEST(VecArithmetic, ComponentWiseWithTheCalledVectorOnTheLeft) {
    const QIRNO_Vec3 a(1, 2, 3), b(3, 2, 1);
    // Both orders are tested because subtraction shows swapped operands: 1 - 3 = -2, but 3 - 1 =
    // 2.
    expect_exact<3>(a.Sub(b), {-2, 0, 2});
    expect_exact<3>(b.Sub(a), {2, 0, -2});
    expect_exact<3>(a.Add(b), {4, 4, 4});
    expect_exact<2>(QIRNO_Vec2(2, 3).Mul(QIRNO_Vec2(4, -1)), {8, -3});
    expect_exact<4>(QIRNO_Vec4(1, 2, 3, 4).Scale(0.5), {0.5, 1, 1.5, 2});
    expect_exact<4>(QIRNO_Vec4(1, 2, 3, 4).Scale(0), {0, 0, 0, 0});
    // neither operand changes
    expect_exact<3>(a, {1, 2, 3});
    expect_exact<3>(b, {3, 2, 1});
    // overflow and invalid operations carry on per component
    expect_exact<2>(QIRNO_Vec2(1e308, infinite).Add(QIRNO_Vec2(1e308, -infinite)), {infinite, not_a_number});
}

TEST(VecArithmetic, WiderArgumentContributesOnlyMatchingComponents) {
    const auto sum = QIRNO_Vec3(1, 2, 3).Add(QIRNO_Vec4(1, 1, 1, 5));
    // The const comes from the declaration of sum. The type must stay three wide, so the fourth
    // component, 5, is dropped.
    static_assert(std::is_same_v<decltype(sum), const QIRNO_Vec3>);
    expect_exact<3>(sum, {2, 3, 4});
    expect_exact<2>(QIRNO_Vec2(1, 2).Mul(QIRNO_Vec3(3, 4, 5)), {3, 8});
}

TEST(VecRounding, EngineRules) {
    struct Case {
        std::string label;
        QIRNO_Vec4 v;
        QIRNO_Vec4 (QIRNO_Vec4::*method)() const;
        std::array<double, 4> expected;
    };
    // 2^63 is about 9.22e18, so 9.2e18 passes through Round while 1e19 gives 0. Frac cuts towards
    // zero: -1.25 leaves -0.25, where subtracting the floor would give 0.75.
    const Case cases[] = {
        {"Round halves to even", {0.5, 1.5, 2.5, -2.5}, &QIRNO_Vec4::Round, {0, 2, 2, -2}},
        {"Round NaN, infinities and beyond 2^63 give 0",
         {not_a_number, infinite, -infinite, 1e19},
         &QIRNO_Vec4::Round,
         {0, 0, 0, 0}},
        {"Round just below 2^63 stays", {9.2e18, -0.4, 0.6, -1.5}, &QIRNO_Vec4::Round, {9.2e18, 0, 1, -2}},
        {"Frac keeps the sign", {-1.25, 2.75, -3, 0}, &QIRNO_Vec4::Frac, {-0.25, 0.75, 0, 0}},
        {"Ceil", {-1.5, 1.5, 2, -0.2}, &QIRNO_Vec4::Ceil, {-1, 2, 2, 0}},
        {"Floor", {-1.5, 1.5, 2, -0.2}, &QIRNO_Vec4::Floor, {-2, 1, 2, -1}},
        {"Abs", {-1.5, 1.5, -0.0, -infinite}, &QIRNO_Vec4::Abs, {1.5, 1.5, 0, infinite}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        expect_exact<4>((c.v.*c.method)(), c.expected);
    }
    EXPECT_FALSE(std::signbit(QIRNO_Vec2(-0.0, -0.4).Round().Y)) << "rounding to zero gives +0";
    expect_exact<2>(QIRNO_Vec2(-1.25, 2.75).Frac(), {-0.25, 0.75});
}

TEST(VecExtremes, FirstWinsAndNaNNeverReplaces) {
    struct Case {
        std::string label;
        QIRNO_Vec3 v;
        double max, min;
    };
    // The result starts as X and changes only when a later component compares greater or smaller.
    // Comparisons with NaN are false, so (1, NaN, 4) gives 4 and 1, while a NaN in X stays to the
    // end.
    const Case cases[] = {
        {"distinct", {3, 7, -1}, 7, -1},
        {"ties", {3, 7, 7}, 7, 3},
        {"all equal", {2, 2, 2}, 2, 2},
        {"NaN in X is the result", {not_a_number, 5, -5}, not_a_number, not_a_number},
        {"NaN later is skipped", {1, not_a_number, 4}, 4, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // EXPECT_EQ would fail on an expected NaN, which is not equal to itself, so the number is
        // wrapped in a vector for expect_exact.
        expect_exact<1>(QIRNO_Vec2(c.v.MaxComponent()), {c.max});
        expect_exact<1>(QIRNO_Vec2(c.v.MinComponent()), {c.min});
    }
    EXPECT_EQ(QIRNO_Vec4(2, -1, -1, 5).MinComponent(), -1);
    EXPECT_EQ(QIRNO_Vec4(2, -1, -1, 5).MaxComponent(), 5);
}

} // namespace
