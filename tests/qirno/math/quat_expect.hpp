/*
 * Compares each component in its own non-fatal check, so one mismatch does not hide the others.
 */
#pragma once

// Component checks shared by the quaternion and dual-quaternion tests.

#include "qirno/math/quaternion.hpp"
#include "qirno/math/vec3.hpp"

#include <gtest/gtest.h>

namespace qirno_test {

// A tolerance of 0 demands equal values: -0 still passes for 0, but a NaN fails at every
// tolerance.
inline void expect_quat(const QIRNO_Quaternion& q, double x, double y, double z, double w, double tolerance = 1e-12) {
    EXPECT_NEAR(q.X, x, tolerance);
    EXPECT_NEAR(q.Y, y, tolerance);
    EXPECT_NEAR(q.Z, z, tolerance);
    EXPECT_NEAR(q.W, w, tolerance);
}

inline void expect_vec(const QIRNO_Vec3& v, double x, double y, double z, double tolerance = 1e-12) {
    EXPECT_NEAR(v.X, x, tolerance);
    EXPECT_NEAR(v.Y, y, tolerance);
    EXPECT_NEAR(v.Z, z, tolerance);
}

} // namespace qirno_test
