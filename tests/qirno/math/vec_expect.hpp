#pragma once

// Checks on the components of the vector classes, shared by the vector tests.

#include "qirno/math/vec_ops.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstddef>

namespace qirno_test {

// Every component equal to the expected one (exactly, or both NaN).
template <std::size_t N, class V>
void expect_exact(const V& v, const std::array<double, N>& expected) {
    const auto got = qirno::detail::read_components<N>(v);
    for (std::size_t k = 0; k < N; ++k) {
        SCOPED_TRACE(testing::Message() << "component " << k);
        if (std::isnan(expected[k])) {
            EXPECT_TRUE(std::isnan(got[k])) << got[k];
        } else {
            EXPECT_EQ(got[k], expected[k]);
        }
    }
}

// Every component within tolerance of the expected one.
template <std::size_t N, class V>
void expect_near(const V& v, const std::array<double, N>& expected, double tolerance = 1e-12) {
    const auto got = qirno::detail::read_components<N>(v);
    for (std::size_t k = 0; k < N; ++k) {
        SCOPED_TRACE(testing::Message() << "component " << k);
        EXPECT_NEAR(got[k], expected[k], tolerance);
    }
}

} // namespace qirno_test
