/*
 * Tests the screen geometry helpers, where angles are in degrees and grow anticlockwise while y
 * grows downwards. The tables cover direction and distance between points, the offset for a length
 * and direction, and the signed gap between two angles. A round trip ties lengthdir_x and
 * lengthdir_y to point_direction, so a sign changed in one alone is noticed.
 */
#include "engine/core/point_math.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

struct DirectionCase {
    const char* label;
    double x1, y1, x2, y2;
    double direction, distance;
};

// y points down, so "up the screen" is 90 degrees.
TEST(PointMath, DirectionAndDistanceTable) {
    // In the last row dx is 3 and dy is -4; with y turned over, the angle is atan2(4, 3), about
    // 53.13. Two equal points have no direction and give 0.
    const std::vector<DirectionCase> cases = {
        {"right", 0, 0, 10, 0, 0, 10},
        {"up the screen", 0, 0, 0, -10, 90, 10},
        {"left", 5, 5, -5, 5, 180, 10},
        {"down the screen", 0, 0, 0, 1, 270, 1},
        {"down and right", 0, 0, 1, 1, 315, 1.41421354},
        {"same point", 3, 4, 3, 4, 0, 0},
        {"3-4-5 from an offset", 1, 1, 4, -3, 53.130102354, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_NEAR(gm::point_direction(c.x1, c.y1, c.x2, c.y2), c.direction, 1e-6);
        EXPECT_NEAR(gm::point_distance(c.x1, c.y1, c.x2, c.y2), c.distance, 1e-6);
    }
    // -0 from atan2 is not a direction of its own
    EXPECT_FALSE(std::signbit(gm::point_direction(0, 0, 1, 0)));
}

TEST(PointMath, LengthdirPointsAlongTheDirectionWithYDown) {
    struct Case {
        const char* label;
        double length, direction, x, y;
    };
    const std::vector<Case> cases = {
        {"0 degrees", 10, 0, 10, 0},     {"90 degrees", 10, 90, 0, -10}, {"180 degrees", 10, 180, -10, 0},
        {"270 degrees", 10, 270, 0, 10}, {"-90 degrees", 2, -90, 0, 2},  {"45 degrees", 2, 45, 1.41421356, -1.41421356},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // the quarter turns are exact
        EXPECT_NEAR(gm::lengthdir_x(c.length, c.direction), c.x, 1e-8);
        EXPECT_NEAR(gm::lengthdir_y(c.length, c.direction), c.y, 1e-8);
    }
    // In doubles the cosine of 90 degrees is about 6e-17, so an exact 0 needs the small residue
    // removed.
    EXPECT_EQ(gm::lengthdir_x(10, 90), 0.0);
    EXPECT_EQ(gm::lengthdir_y(10, 180), 0.0);
    // the round trip with point_direction
    EXPECT_NEAR(gm::point_direction(0, 0, gm::lengthdir_x(5, 123), gm::lengthdir_y(5, 123)), 123, 1e-9);
}

TEST(PointMath, AngleDifferenceTakesTheShortWayRound) {
    struct Case {
        const char* label;
        double a, b, difference;
    };
    // Results lie from -180 up to but not including 180, so a half turn gives -180. For 725 and -5
    // the raw difference 730 loses two full turns and leaves 10.
    const std::vector<Case> cases = {
        {"across zero backwards", 350, 10, -20},
        {"across zero forwards", 10, 350, 20},
        {"plain", 90, 30, 60},
        {"half turn", 180, 0, -180},
        {"many turns", 725, -5, 10},
        {"negative inputs", -30, -60, 30},
        {"same", 45, 405, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_NEAR(gm::angle_difference(c.a, c.b), c.difference, 1e-9);
    }
}

} // namespace
