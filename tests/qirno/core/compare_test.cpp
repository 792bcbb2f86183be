/*
 * Checks two numeric helpers: a comparison whose tolerance scales with its arguments, and an
 * interpolation whose factor scales with elapsed time. The second depends on the global game
 * speed, so its fixture pins that speed for each test and puts it back afterwards.
 */
#include "qirno/core/compare.hpp"

#include "engine/core/math.hpp"

#include <gtest/gtest.h>

namespace {

TEST(QirnoCmp, ToleranceGrowsWithMagnitude) {
    struct Case {
        double a, b;
        bool equal;
    };
    const std::vector<Case> cases = {
        {0, 0, true},           {1, 1, true},
        {0, 0.00002, true},                              // small values: the bound is 0.00003
        {0, 0.00004, false},    {100, 100.001, true},    // the bound is 0.00102001
        {100, 100.0015, false}, {-100, -100.0005, true}, // the scale takes magnitudes
        {1e6, 1e6 + 5, true},   {1e6, 1e6 + 15, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << " vs " << c.b);
        EXPECT_EQ(qirno_cmp(c.a, c.b), c.equal);
        // Swapping the arguments must not change the answer, so the scale cannot come from one
        // side only.
        EXPECT_EQ(qirno_cmp(c.b, c.a), c.equal);
    }
}

class LerpDeltaTime : public ::testing::Test {
protected:
    // The old speed has to be read before 60 is set, or TearDown would restore 60 instead.
    void SetUp() override {
        previous_ = gm::game_get_speed(gm::gamespeed_fps);
        gm::game_set_speed(60, gm::gamespeed_fps);
    }
    void TearDown() override { gm::game_set_speed(previous_, gm::gamespeed_fps); }

private:
    double previous_ = 60;
};

TEST_F(LerpDeltaTime, ScalesTheFactorByElapsedFramesAndStopsAtTheTarget) {
    // One frame at 60 frames a second in microseconds, about 16666.67, which is the unit of the
    // delta time argument.
    const double frame = 1000000.0 / 60.0;
    struct Case {
        const char* label;
        double from, to, factor, deltaTime, expected;
    };
    // The factor is multiplied by the elapsed frames and the product held between 0 and 1. One
    // frame at 0.5 goes halfway, from 0 to 5. Four frames would give 2, which is cut to 1 and
    // lands on 10, and -0.5 is raised to 0, so the value stays at 2.
    const std::vector<Case> cases = {
        {"one frame", 0, 10, 0.5, frame, 5},
        {"two frames", 0, 10, 0.5, 2 * frame, 10},
        {"four frames land on the target", 0, 10, 0.5, 4 * frame, 10},
        {"a long first frame lands on the target", 1, 4, 0.05, 120 * frame, 4},
        {"a negative factor stays put", 2, 8, -0.5, frame, 2},
        {"no time", 3, 7, 0.25, 0, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_DOUBLE_EQ(qirno_lerp_delta_time(c.from, c.to, c.factor, c.deltaTime), c.expected);
    }
}

} // namespace
