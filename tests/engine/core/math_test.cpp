/*
 * Pins down the numeric rules of the engine's real-valued functions: comparison with a tolerance,
 * rounding, clamping, trigonometry, colours and game speed. Most tests walk a table of labelled
 * rows, so a failure names its row. NaN, infinities and negative zero get rows of their own,
 * because ordinary equality hides or mishandles them. The game speed is state shared by the whole
 * process, and its test puts the old value back.
 */
#include "engine/core/error.hpp"
#include "engine/core/math.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

namespace {

constexpr double infinite = std::numeric_limits<double>::infinity();
constexpr double not_a_number = std::numeric_limits<double>::quiet_NaN();
// One more than the largest signed 64-bit integer, and a power of two, so a double holds it
// exactly.
constexpr double two_to_63 = 9223372036854775808.0;

// Holds the expected answers for one pair; the expectation for real_ne is derived as the opposite
// of eq.
struct CompareCase {
    const char* label;
    double a, b;
    bool eq, lt, le, gt, ge;
};

TEST(RealCompare, ToleranceTable) {
    // With an epsilon of 0.00001, 1.000005 equals 1 and 1.00002 does not. Inside the tolerance lt
    // and gt are both false while le and ge are both true, even if a is slightly the larger. Equal
    // infinities need care, since their difference is NaN and a test on the difference alone would
    // call them unequal.
    const std::vector<CompareCase> cases = {
        {"equal", 1, 1, true, false, true, false, true},
        {"within epsilon above", 1.000005, 1, true, false, true, false, true},
        {"within epsilon below", 1, 1.000005, true, false, true, false, true},
        {"past epsilon below", 1, 1.00002, false, true, true, false, false},
        {"past epsilon above", 1.00002, 1, false, false, false, true, true},
        {"zero and tiny", 0, 0.000009, true, false, true, false, true},
        {"equal infinities", infinite, infinite, true, false, true, false, true},
        {"opposite infinities", -infinite, infinite, false, true, true, false, false},
        {"infinity and finite", infinite, 1e300, false, false, false, true, true},
        {"NaN and number", not_a_number, 1, false, false, false, false, false},
        {"number and NaN", 1, not_a_number, false, false, false, false, false},
        {"NaN and NaN", not_a_number, not_a_number, false, false, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(gm::real_eq(c.a, c.b), c.eq);
        // For NaN this expects true, as real_eq is false even for NaN against itself.
        EXPECT_EQ(gm::real_ne(c.a, c.b), !c.eq);
        EXPECT_EQ(gm::real_lt(c.a, c.b), c.lt);
        EXPECT_EQ(gm::real_le(c.a, c.b), c.le);
        EXPECT_EQ(gm::real_gt(c.a, c.b), c.gt);
        EXPECT_EQ(gm::real_ge(c.a, c.b), c.ge);
    }
    EXPECT_EQ(gm::math_get_epsilon(), 0.00001);
}

TEST(RealRound, HalfToEvenAndOutOfRange) {
    struct Case {
        const char* label;
        double in, out;
    };
    // Ties go to the even neighbour, so 1.5 and 2.5 both give 2. NaN, the infinities and
    // magnitudes of 2^64 give 0, yet 2^63 comes back unchanged.
    const std::vector<Case> cases = {
        {"0.5 to even 0", 0.5, 0},          {"1.5 to even 2", 1.5, 2},
        {"2.5 to even 2", 2.5, 2},          {"-0.5 to 0", -0.5, 0},
        {"-1.5 to -2", -1.5, -2},           {"-2.5 to -2", -2.5, -2},
        {"below half", 2.4999, 2},          {"above half", 2.5001, 3},
        {"NaN gives 0", not_a_number, 0},   {"inf gives 0", infinite, 0},
        {"-inf gives 0", -infinite, 0},     {"2^63 stays", two_to_63, two_to_63},
        {"2^64 gives 0", 2 * two_to_63, 0}, {"-2^64 gives 0", -2 * two_to_63, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        double r = gm::round(c.in);
        EXPECT_EQ(r, c.out);
        // -0.0 == 0 holds, so the comparison above would accept a negative zero from -0.5; only
        // the sign bit tells them apart.
        EXPECT_FALSE(std::signbit(r) && r == 0) << "negative zero";
    }
}

TEST(RealBuiltins, FracAbsSign) {
    EXPECT_EQ(gm::frac(1.25), 0.25);
    // The fraction keeps the sign of its argument; subtracting the floor would give 0.75.
    EXPECT_EQ(gm::frac(-1.25), -0.25);
    EXPECT_FALSE(std::signbit(gm::abs(-0.0)));
    EXPECT_EQ(gm::sign(-3), -1);
    EXPECT_EQ(gm::sign(0), 0);
    EXPECT_EQ(gm::sign(2), 1);
    // The amount is not limited to 0..1: 2 + (4 - 2) * 1.5 = 5.
    EXPECT_EQ(gm::lerp(2, 4, 1.5), 5);
    EXPECT_EQ(gm::logn(2, 8), 3);
}

TEST(RealClamp, CrossedAndNaNBounds) {
    struct Case {
        const char* label;
        double v, lo, hi, out;
    };
    // Crossed bounds fix the order of the two steps: 5 is raised to the lower bound 10, then cut
    // to the upper bound 0. The other order would end at 10. A NaN bound leaves its side open.
    const std::vector<Case> cases = {
        {"inside", 5, 0, 10, 5},
        {"below", -1, 0, 10, 0},
        {"above", 11, 0, 10, 10},
        {"crossed: upper wins", 5, 10, 0, 0},
        {"crossed, value below both", -5, 10, 0, 0},
        {"NaN lower bound ignored", 5, not_a_number, 10, 5},
        {"NaN upper bound ignored", 5, 0, not_a_number, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(gm::clamp(c.v, c.lo, c.hi), c.out);
    }
    // Only a NaN value gives NaN; NaN bounds do not.
    EXPECT_TRUE(std::isnan(gm::clamp(not_a_number, 0, 10)));
}

TEST(RealMinMax, NaNNeverReplacesAndFirstNaNStays) {
    EXPECT_EQ(gm::min(3, 1, 2), 1);
    EXPECT_EQ(gm::max(3, 1, 5), 5);
    // A comparison with NaN is false, so a later NaN does not displace the result so far, and a
    // leading NaN is not displaced by later numbers.
    EXPECT_EQ(gm::min(1, not_a_number), 1);
    EXPECT_EQ(gm::max(1, not_a_number, 3), 3);
    EXPECT_TRUE(std::isnan(gm::min(not_a_number, 1)));
    EXPECT_TRUE(std::isnan(gm::max(not_a_number, 1, 2)));
}

TEST(RealTrig, ResultsBelowEpsilonSnapToZero) {
    const double pi = std::numbers::pi;
    struct Case {
        const char* label;
        double got, want;
    };
    // In doubles sin(pi) is about 1.2e-16, not 0, and the snap removes that residue. It also
    // swallows real small results such as sin(1e-6). The inverse functions accept arguments a
    // rounding error outside -1..1, where the standard ones would return NaN.
    const std::vector<Case> cases = {
        {"sin(pi)", gm::sin(pi), 0},
        {"cos(pi/2)", gm::cos(pi / 2), 0},
        {"tan(pi)", gm::tan(pi), 0},
        {"dsin(180)", gm::dsin(180), 0},
        {"dcos(90)", gm::dcos(90), 0},
        {"dcos(270)", gm::dcos(270), 0},
        {"tiny sin snaps", gm::sin(1e-6), 0},
        {"dsin(90)", gm::dsin(90), 1},
        {"arccos just above 1", gm::arccos(1.0 + 1e-12), 0},
        {"darcsin just below -1", gm::darcsin(-1.0 - 1e-12), -90},
        {"darctan2(1, 1)", gm::darctan2(1, 1), 45},
        {"arctan2(0, -1)", gm::arctan2(0, -1), pi},
        {"radtodeg(pi)", gm::radtodeg(pi), 180},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_DOUBLE_EQ(c.got, c.want);
        if (c.want == 0) {
            // EXPECT_DOUBLE_EQ lets a few units in the last place through, so zero is compared
            // again exactly.
            EXPECT_EQ(c.got, 0.0) << "not exactly zero";
        }
    }
}

TEST(RealErrors, NaNAndNegativeArgumentsStopTheGame) {
    // Here a bad argument throws, where std::sqrt would return NaN and let it spread.
    EXPECT_THROW(gm::sqrt(-1), gm::Error);
    EXPECT_THROW(gm::sqrt(not_a_number), gm::Error);
    EXPECT_THROW(gm::arccos(not_a_number), gm::Error);
    EXPECT_THROW(gm::darcsin(not_a_number), gm::Error);
    EXPECT_EQ(gm::sqrt(9), 3);
}

TEST(Colour, RgbPackingAndChannels) {
    struct Case {
        const char* label;
        double r, g, b, colour;
    };
    // Red is the lowest byte: 255 + 128 * 256 = 33023. Channels lose their fraction before
    // packing, so 1.9 and 2.9 give 1 + 2 * 256 = 513. A red of 256 spills into green, and a blue
    // of 65536 lands on 2^32, which wraps to 0.
    const std::vector<Case> cases = {
        {"white", 255, 255, 255, gm::c_white},    {"blue", 0, 0, 255, gm::c_blue}, {"orange-ish", 255, 128, 0, 33023},
        {"fractions truncate", 1.9, 2.9, 0, 513}, {"no masking", 256, 0, 0, 256},  {"32-bit wrap", 0, 0, 65536, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(gm::make_color_rgb(c.r, c.g, c.b), c.colour);
    }
    EXPECT_EQ(gm::color_get_red(33023), 255);
    EXPECT_EQ(gm::color_get_green(33023), 128);
    EXPECT_EQ(gm::color_get_blue(33023), 0);
    EXPECT_EQ(gm::colour_get_blue(gm::c_blue), 255);
}

TEST(Colour, HsvBothWays) {
    struct Case {
        const char* label;
        double h, s, v, colour;
    };
    // Hue runs 0..255 for the full circle, so 85 is 120 degrees and 170 is 240. A hue of 300 is
    // clamped to 255, which is red again, rather than wrapped round.
    const std::vector<Case> cases = {
        {"red", 0, 255, 255, gm::c_red},
        {"lime", 85, 255, 255, gm::c_lime},
        {"blue", 170, 255, 255, gm::c_blue},
        {"hue 255 is a full turn", 255, 255, 255, gm::c_red},
        {"out of range clamps", 300, 999, 999, gm::c_red},
        {"no saturation is grey", 40, 0, 128, gm::c_gray},
        {"black", 0, 0, 0, gm::c_black},
        {"NaN counts as 0", not_a_number, not_a_number, not_a_number, gm::c_black},
        {"NaN hue only", not_a_number, 255, 255, gm::c_red},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(gm::make_color_hsv(c.h, c.s, c.v), c.colour);
    }
    EXPECT_EQ(gm::color_get_hue(gm::c_lime), 85);
    EXPECT_EQ(gm::color_get_hue(gm::c_blue), 170);
    EXPECT_EQ(gm::color_get_saturation(gm::c_red), 255);
    EXPECT_EQ(gm::color_get_saturation(gm::c_gray), 0);
    EXPECT_EQ(gm::color_get_value(gm::c_gray), 128);
    // Halfway is 127.5 in each channel, and the fraction is dropped.
    EXPECT_EQ(gm::merge_color(gm::c_black, gm::c_white, 0.5), gm::make_color_rgb(127, 127, 127));
    EXPECT_EQ(gm::merge_color(gm::c_red, gm::c_blue, 0), gm::c_red);
}

TEST(GameSpeed, FramesAndMicroseconds) {
    double saved = gm::game_get_speed(gm::gamespeed_fps);
    EXPECT_EQ(saved, 60);
    EXPECT_DOUBLE_EQ(gm::game_get_speed(gm::gamespeed_microseconds), 1e6 / 60);
    // 20000 microseconds a frame is 1e6 / 20000 = 50 frames a second; both units are views of one
    // setting.
    gm::game_set_speed(20000, gm::gamespeed_microseconds);
    EXPECT_DOUBLE_EQ(gm::game_get_speed(gm::gamespeed_fps), 50);
    gm::game_set_speed(30, gm::gamespeed_fps);
    EXPECT_DOUBLE_EQ(gm::game_get_speed(gm::gamespeed_microseconds), 1e6 / 30);
    // The checks above are EXPECT, which carry on after a failure, so the speed is restored even
    // then.
    gm::game_set_speed(saved, gm::gamespeed_fps);
}

} // namespace
