/*
 * Gives the tests a quiet NaN to use as input and a vector comparison that names the axis that
 * failed.
 */
#pragma once

// Checks and builders the collision tests share.

#include "qirno/math/vec3.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace qirno_test {

inline constexpr double not_a_number = std::numeric_limits<double>::quiet_NaN();

// A NaN component fails the check, since its difference is never within the tolerance.
inline void expect_vec(const QIRNO_Vec3& got, const QIRNO_Vec3& expected, double tolerance = 1e-9) {
    EXPECT_NEAR(got.X, expected.X, tolerance) << "X";
    EXPECT_NEAR(got.Y, expected.Y, tolerance) << "Y";
    EXPECT_NEAR(got.Z, expected.Z, tolerance) << "Z";
}

} // namespace qirno_test
