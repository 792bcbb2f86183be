#include "qirno.hpp"

#include <gtest/gtest.h>

// Compiles only when the umbrella header brings in everything it names.
TEST(Umbrella, HeaderStandsAlone) {
    const QIRNO_VertexFormat format;
    EXPECT_EQ(format.get_hash(), 1);
    EXPECT_TRUE(qirno_cmp(1, 1));
}
