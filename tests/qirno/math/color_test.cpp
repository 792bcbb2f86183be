/*
 * Checks the colour type: how it is built, its conversions to and from engine constants, hex
 * numbers, HSV and RGBM, and mixing. Channels are doubles with red, green and blue nominally up to
 * 255 and alpha up to 1, and they are stored without clamping. Most conversions are run forward
 * and then back on a colour filled with other values, so a channel left unwritten shows. The
 * methods differ in what they do to alpha, which the expected values spell out.
 */
#include "engine/core/math.hpp"
#include "qirno/math/color.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <type_traits>
#include <vector>

namespace {

using Array = std::vector<double>;

// The comparison is exact, so the cases use numbers that doubles hold without rounding.
void expect_channels(const QIRNO_Color& c, std::array<double, 4> expected) {
    EXPECT_EQ(c.Red, expected[0]);
    EXPECT_EQ(c.Green, expected[1]);
    EXPECT_EQ(c.Blue, expected[2]);
    EXPECT_EQ(c.Alpha, expected[3]);
}

// An engine colour constant is a plain number: it must not turn into a
// colour of that red channel where a colour is asked for.
using TakesColor = void (*)(const QIRNO_Color&);
static_assert(!std::is_invocable_v<TakesColor, decltype(gm::c_red)>);
// Construction from one number is still possible when written out, as in QIRNO_Color(10), but a
// number passed where a colour is wanted must not compile.
static_assert(!std::is_convertible_v<double, QIRNO_Color> && !std::is_convertible_v<int, QIRNO_Color>);
static_assert(std::is_constructible_v<QIRNO_Color, double, double, double, double>);
// the colour of no numbers is still written {}
static_assert(requires(TakesColor f) { f({}); });

TEST(ColorConstruction, OpaqueWhiteByDefault) {
    expect_channels(QIRNO_Color(), {255, 255, 255, 1});
    expect_channels(QIRNO_Color(10), {10, 255, 255, 1});
    expect_channels(QIRNO_Color(1, 2, 3, 0.5), {1, 2, 3, 0.5});
    // channels are stored unchanged, out of range or not
    expect_channels(QIRNO_Color(-4, 300.5, 0.25, 7), {-4, 300.5, 0.25, 7});
}

TEST(ColorCopy, ReturnsTheSourceAndCloneIsIndependent) {
    QIRNO_Color source(1, 2, 3, 0.5), dest;
    EXPECT_EQ(&source.Copy(dest), &source);
    expect_channels(dest, {1, 2, 3, 0.5});
    QIRNO_Color clone = source.Clone();
    clone.Red = 99;
    EXPECT_EQ(source.Red, 1);
    EXPECT_EQ(clone.Green, 2);

    // Alpha is left out of the call and becomes 1, replacing the 0.5 copied in above. The result
    // is the object itself, so calls can be chained.
    QIRNO_Color& self = dest.FromRGBA(4, 5, 6);
    EXPECT_EQ(&self, &dest);
    expect_channels(dest, {4, 5, 6, 1});
}

TEST(ColorConstant, BlueGreenRedBytesTruncatedAndUnmasked) {
    struct Case {
        std::string label;
        QIRNO_Color color;
        double constant;
        std::array<double, 3> reads_back;
    };
    // The constant is red + green * 256 + blue * 65536, each channel cut to a whole number first.
    // Orange is 255 + 128 * 256 = 33023. A red of 256 isn't masked to a byte, so it carries over
    // and reads back as a green of 1.
    const Case cases[] = {
        {"orange", QIRNO_Color(255, 128, 0), 128 * 256 + 255, {255, 128, 0}},
        {"fractions truncate", QIRNO_Color(127.9, 0, 0), 127, {127, 0, 0}},
        {"red spills into green", QIRNO_Color(256, 0, 0), 256, {0, 1, 0}},
        {"blue", QIRNO_Color(0, 0, 255), gm::c_blue, {0, 0, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(c.color.ToConstant(), c.constant);
        // Alpha starts at 0.25 and must stay there, because the constant has no alpha to give.
        QIRNO_Color back(9, 9, 9, 0.25);
        EXPECT_EQ(&back.FromConstant(c.constant), &back);
        expect_channels(back, {c.reads_back[0], c.reads_back[1], c.reads_back[2], 0.25});
    }
}

TEST(ColorHex, RedGreenBlueBytesAndOpaque) {
    struct Case {
        double hex;
        std::array<double, 4> expected;
    };
    // Red is the high byte here, the reverse of an engine constant. Bits above the low 24 and any
    // fraction are dropped, so 0x1FF8000 + 0.75 reads as 0xFF8000. 1e300 fits no integer type, and
    // casting it directly would be undefined; the result must be black.
    const Case cases[] = {
        {0xFF8000, {255, 128, 0, 1}},
        {0x123456, {0x12, 0x34, 0x56, 1}},
        {0x1FF8000 + 0.75, {255, 128, 0, 1}},
        {1e300, {0, 0, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "hex " << c.hex);
        QIRNO_Color color(1, 1, 1, 0.5);
        EXPECT_EQ(&color.FromHex(c.hex), &color);
        expect_channels(color, c.expected);
    }
}

TEST(ColorHSV, RoundTripsThroughTheEngine) {
    const std::array<std::array<double, 3>, 5> rgb = {
        {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}, {0, 0, 0}}};
    for (const auto& c : rgb) {
        SCOPED_TRACE(testing::Message() << c[0] << "," << c[1] << "," << c[2]);
        const QIRNO_Color original(c[0], c[1], c[2], 0.5);
        const Array hsv = original.ToHSV();
        ASSERT_EQ(hsv.size(), 3u);
        // Alpha starts at 0.5 and is expected to be 1 afterwards: FromHSV makes the colour opaque.
        QIRNO_Color back(0, 0, 0, 0.5);
        back.FromHSV(hsv[0], hsv[1], hsv[2]);
        expect_channels(back, {c[0], c[1], c[2], 1});
    }
    // full saturation and value at hue 0 is pure red; hue 255 is a full turn
    QIRNO_Color red;
    red.FromHSV(0, 255, 255);
    expect_channels(red, {255, 0, 0, 1});
    red.FromHSV(255, 255, 255);
    expect_channels(red, {255, 0, 0, 1});
}

TEST(ColorHSV, WritesIntoTheCallersArray) {
    Array array(5, 9.0);
    // Writing three values from index 4 of a five-element array overwrites the last element and
    // grows the array to 7. Elements before the index keep their 9.
    Array& returned = QIRNO_Color(0, 0, 255).ToHSV(array, 4);
    EXPECT_EQ(&returned, &array);
    ASSERT_EQ(array.size(), 7u);
    EXPECT_EQ(array[3], 9.0);
    EXPECT_EQ(array[4], gm::color_get_hue(gm::c_blue));
    EXPECT_EQ(array[5], 255);
    EXPECT_EQ(array[6], 255);
}

TEST(ColorMix, AllFourChannelsUnclamped) {
    const QIRNO_Color black(0, 0, 0, 1), white(255, 255, 255, 1), clear(0, 0, 0, 0);
    expect_channels(black.Mix(white, 0.5), {127.5, 127.5, 127.5, 1});
    // The amount isn't limited to 0..1: at 2 the result goes as far past white again, to 0 + 2 *
    // 255 = 510.
    expect_channels(black.Mix(white, 2), {510, 510, 510, 1});
    expect_channels(black.Mix(clear, 0.25), {0, 0, 0, 0.75});
    expect_channels(black, {0, 0, 0, 1});
    expect_channels(white, {255, 255, 255, 1});
}

TEST(ColorRGBM, RangeOfSixInStepsOf1Over255) {
    struct Case {
        std::string label;
        QIRNO_Color color;
        Array expected;
    };
    // Channels are divided by 6 * 255 = 1530 and capped at 1, and the multiplier is the largest of
    // them rounded up to a step of 1/255. White gives 1/6, or 42.5 steps, so the multiplier is
    // 43/255 and each channel (1/6) / (43/255) = 85/86. Black takes a multiplier of 1/255, which
    // avoids dividing by zero.
    const Case cases[] = {
        {"white", QIRNO_Color(255, 255, 255), {85.0 / 86, 85.0 / 86, 85.0 / 86, 43.0 / 255}},
        {"black", QIRNO_Color(0, 0, 0), {0, 0, 0, 1.0 / 255}},
        {"red at the range", QIRNO_Color(1530, 0, 0), {1, 0, 0, 1}},
        {"red beyond the range", QIRNO_Color(4000, 0, 0), {1, 0, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const Array rgbm = c.color.ToRGBM();
        ASSERT_EQ(rgbm.size(), 4u);
        for (std::size_t i = 0; i < 4; ++i) {
            EXPECT_NEAR(rgbm[i], c.expected[i], 1e-15) << "entry " << i;
        }
        // each channel times the multiplier gives back the scaled channel
        EXPECT_NEAR(rgbm[0] * rgbm[3], std::min(c.color.Red / 1530, 1.0), 1e-15);
    }
    Array dest{7};
    // The array has one element and writing starts at 2, so it grows to 6 and the skipped element
    // 1 is filled with 0.
    QIRNO_Color(255, 255, 255).ToRGBM(dest, 2);
    ASSERT_EQ(dest.size(), 6u);
    EXPECT_EQ(dest[1], 0);
    EXPECT_NEAR(dest[5], 43.0 / 255, 1e-15);
}

} // namespace
