// The ambient occlusion's two tables: the rotation noise and the sample
// kernel, against the values they must hold, and the random generator left
// as the builders found it.
#include "qirno/renderers/ssao.hpp"

#include "qirno/core/exception.hpp"

#include "engine/game/random.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The texel at column x, row y holds the angle (4x + y) * 180 / 16 degrees, with its cosine in red
// and its sine in green, each mapped from -1..1 to 0..255 and cut down to a whole number. Column
// 1, row 0 is 45 degrees: (0.7071 + 1) / 2 * 255 = 217.66, stored as 217.
TEST(SsaoTables, TheNoiseHoldsHalfATurnDownEachColumn) {
    const gm::Sprite noise = qirno::detail::qirno_ssao_make_noise(4);
    const gm::detail::SpriteImage* image = gm::detail::sprite_image(noise);
    ASSERT_NE(image, nullptr);
    ASSERT_EQ(image->width, 4);
    ASSERT_EQ(image->height, 4);
    ASSERT_EQ(image->frames.size(), 1u);
    EXPECT_EQ(image->xoffset, 0);
    EXPECT_EQ(image->yoffset, 0);
    // [row][column] = red, green
    const int expected[4][4][2] = {
        {{255, 127}, {217, 217}, {127, 255}, {37, 217}},
        {{252, 152}, {198, 233}, {102, 252}, {21, 198}},
        {{245, 176}, {176, 245}, {78, 245}, {9, 176}},
        {{233, 198}, {152, 252}, {56, 233}, {2, 152}},
    };
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            SCOPED_TRACE("column " + std::to_string(x) + ", row " + std::to_string(y));
            // Pixels lie row by row with four bytes each, so column 1 of row 2 starts at byte (2 *
            // 4 + 1) * 4 = 36.
            const std::uint8_t* p = &image->frames[0][(y * 4 + x) * 4];
            EXPECT_EQ(p[0], expected[y][x][0]);
            EXPECT_EQ(p[1], expected[y][x][1]);
            EXPECT_EQ(p[2], 0);
            EXPECT_EQ(p[3], 255);
        }
    gm::sprite_delete(noise);
}

// Pair i has the length (i + 1) / 8 and the angle (i + 1) * 45 degrees. Pair 2 is 0.375 long at
// 135 degrees, which gives (-0.2652, 0.2652).
TEST(SsaoTables, TheKernelTurnsEachShorterOffsetOneStepFurther) {
    const std::vector<double> kernel = qirno::detail::qirno_ssao_create_kernel(8);
    ASSERT_EQ(kernel.size(), 16u);
    const double expected[8][2] = {{0.0884, 0.0884},   {0, 0.25},  {-0.2652, 0.2652}, {-0.5, 0},
                                   {-0.4419, -0.4419}, {0, -0.75}, {0.6187, -0.6187}, {1, 0}};
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE("pair " + std::to_string(i));
        EXPECT_NEAR(kernel[2 * i], expected[i][0], 5e-5);
        EXPECT_NEAR(kernel[2 * i + 1], expected[i][1], 5e-5);
        EXPECT_NEAR(std::hypot(kernel[2 * i], kernel[2 * i + 1]), (i + 1) / 8.0, 1e-12);
    }
    // The last pair is a full turn and is held to exact values. The sine of 2 pi in doubles is
    // about -2.4e-16, which the tolerance above would let through but this comparison does not.
    EXPECT_EQ(kernel[14], 1.0);
    EXPECT_EQ(kernel[15], 0.0);
}

// The number that follows the seed is drawn first, then the seed is set again and the builders
// run. Comparing the next number as well as the seed catches a builder that draws without changing
// the reported seed.
TEST(SsaoTables, TheBuildersLeaveTheRandomSequenceAsItWas) {
    gm::random_set_seed(1234);
    const double first = gm::random(1.0);
    gm::random_set_seed(1234);
    gm::sprite_delete(qirno::detail::qirno_ssao_make_noise(4));
    qirno::detail::qirno_ssao_create_kernel(8);
    EXPECT_EQ(gm::random_get_seed(), 1234u);
    EXPECT_EQ(gm::random(1.0), first);
}

TEST(SsaoTables, ASizeBelowOneIsRefused) {
    for (const int size : {0, -4}) {
        SCOPED_TRACE(size);
        EXPECT_THROW(qirno::detail::qirno_ssao_make_noise(size), QIRNO_Exception);
        EXPECT_THROW(qirno::detail::qirno_ssao_create_kernel(size), QIRNO_Exception);
    }
}

} // namespace
