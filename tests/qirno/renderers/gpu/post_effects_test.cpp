// What each effect of the post-processor does to a picture of known pixels.
#include "post_picture.hpp"

#include "engine/core/math.hpp"
#include "engine/core/sprite.hpp"
#include "engine/gpu/texture.hpp"
#include "qirno/renderers/post_processor.hpp"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>

namespace qirno_test {
namespace {

// Divides evenly both ways: the top half gets eight bars of 8 pixels, and the 32 * 64 = 2048
// pixels below hold eight full runs of the 256 byte values.
constexpr int size = 64;

// Colour bars over the top half; below, every byte value in each channel,
// in rows of ramps, with the channels mixed differently.
Rgba bars_and_ramps(int x, int y) {
    if (y < size / 2) {
        // The bar's bits switch channels off: bit 0 red, bit 1 green, bit 2 blue. Bar 0 is white,
        // bar 7 black, and x = 52 lies in bar 6 (binary 110), which keeps only red.
        const int bar = x / (size / 8);
        return {bar & 1 ? 0 : 255, bar & 2 ? 0 : 255, bar & 4 ? 0 : 255, 255};
    }
    const int v = ((y - size / 2) * size + x) % 256;
    // Since 7 is odd, v * 7 + 13 takes each value modulo 256 once as v runs through them; v = 35
    // gives 258 % 256 = 2. Green therefore covers the whole range too, out of step with red and
    // blue.
    return {v, (v * 7 + 13) % 256, 255 - v, 255};
}

Rgba mid_grey(int, int) { return {128, 128, 128, 255}; }

// Thin white upright lines on black: one near the left edge, one at the centre.
constexpr int edge_line = 8;
constexpr int centre_line = 32;
Rgba lines(int x, int) { return x == edge_line || x == centre_line ? Rgba{255, 255, 255, 255} : Rgba{0, 0, 0, 255}; }

// Largest gap in any byte, alpha included. The bytes widen to int before the subtraction, so a
// negative gap does not wrap. The loop runs over a's length, so b must hold at least as many
// bytes.
int max_difference(const PostPictureTest::Pixels& a, const PostPictureTest::Pixels& b) {
    int worst = 0;
    for (std::size_t i = 0; i < a.bytes.size(); ++i) worst = std::max(worst, std::abs(a.bytes[i] - b.bytes[i]));
    return worst;
}

// A table that maps every colour to its inverse, in the identity table's
// layout.
gm::Sprite inverting_lut() {
    gm::detail::SpriteImage image;
    image.width = 256;
    image.height = 16;
    std::vector<std::uint8_t> bytes(256 * 16 * 4);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 256; ++x) {
            std::uint8_t* p = &bytes[(static_cast<std::size_t>(y) * 256 + x) * 4];
            // Red steps with x inside a 16-wide tile, green with y and blue from tile to tile, 17
            // apart so that 15 * 17 = 255. At x = 35, y = 2 the identity entry would be (51, 34,
            // 34), so (204, 221, 221) is stored.
            p[0] = static_cast<std::uint8_t>(255 - (x % 16) * 17);
            p[1] = static_cast<std::uint8_t>(255 - y * 17);
            p[2] = static_cast<std::uint8_t>(255 - (x / 16) * 17);
            p[3] = 255;
        }
    image.frames.push_back(std::move(bytes));
    return gm::detail::sprite_create(std::move(image));
}

using PostEffects = PostPictureTest;

TEST_F(PostEffects, EachEffectChangesThePictureAsItShould) {
    const gm::Sprite invert = inverting_lut();
    struct Case {
        const char* label;
        Rgba (*picture)(int, int);
        // A std::function, because the lookup-table case captures the sprite by reference.
        std::function<void(QIRNO_PostProcessor&)> set;
        std::function<void(const Pixels& in, const Pixels& out)> check;
    } cases[] = {
        {"no_effect", bars_and_ramps, [](QIRNO_PostProcessor&) {},
         [](const Pixels& in, const Pixels& out) { EXPECT_LE(max_difference(in, out), 1); }},
        {"greyscale", bars_and_ramps, [](QIRNO_PostProcessor& p) { p.Grayscale = 1; },
         [](const Pixels& in, const Pixels& out) {
             for (int y = 0; y < size; ++y)
                 for (int x = 0; x < size; ++x) {
                     const Rgba c = out.at(x, y);
                     // A failed ASSERT returns from this lambda only, so one bad pixel is reported
                     // instead of thousands and the loop below still frees the picture.
                     ASSERT_TRUE(c[0] == c[1] && c[1] == c[2]) << x << ", " << y;
                 }
             // the red bar turns a dark grey, white stays white
             EXPECT_EQ(in.at(52, 4), (Rgba{255, 0, 0, 255}));
             // 76 / 255 is about 0.3, the share of red in the grey; a plain average would give 85.
             EXPECT_NEAR(out.at(52, 4)[0], 76, 1);
             EXPECT_NEAR(out.at(2, 4)[0], 255, 1);
         }},
        {"vignette_black", mid_grey, [](QIRNO_PostProcessor& p) { p.Vignette = 1; },
         [](const Pixels&, const Pixels& out) {
             EXPECT_NEAR(out.at(32, 32)[0], 128, 1);
             for (const auto& [x, y] : {std::array{0, 0}, std::array{63, 0}, std::array{0, 63}, std::array{63, 63}})
                 EXPECT_LT(out.at(x, y)[0], 16) << x << ", " << y;
             // darker the further out
             EXPECT_LT(out.at(16, 16)[0], out.at(24, 24)[0]);
             EXPECT_LT(out.at(24, 24)[0], out.at(32, 32)[0]);
         }},
        {"vignette_red", mid_grey,
         [](QIRNO_PostProcessor& p) {
             p.Vignette = 1;
             p.VignetteColor = gm::c_red;
         },
         [](const Pixels&, const Pixels& out) {
             EXPECT_EQ(out.at(32, 32)[1], 128);
             const Rgba corner = out.at(0, 0);
             EXPECT_GT(corner[0], 240);
             EXPECT_LT(corner[1], 16);
             // Green and blue start equal in the grey and are both 0 in c_red, so they have to
             // fade by the same amount.
             EXPECT_EQ(corner[1], corner[2]);
         }},
        {"chromatic_aberration", lines, [](QIRNO_PostProcessor& p) { p.ChromaticAberration = 2; },
         [](const Pixels& in, const Pixels& out) {
             // green has no offset and never moves
             for (int x = 0; x < size; ++x) EXPECT_NEAR(out.at(x, 10)[1], in.at(x, 10)[1], 1) << x;
             // near the edge red and blue have left the line, to either side
             const Rgba onEdgeLine = out.at(edge_line, 10);
             EXPECT_LT(onEdgeLine[0], 64);
             EXPECT_LT(onEdgeLine[2], 64);
             EXPECT_GT(out.at(edge_line - 2, 10)[0], 64);
             EXPECT_GT(out.at(edge_line + 2, 10)[2], 64);
             // at the centre they stay together
             const Rgba onCentreLine = out.at(centre_line, 10);
             EXPECT_GT(onCentreLine[0], 224);
             EXPECT_GT(onCentreLine[2], 224);
         }},
        {"inverting_lut", bars_and_ramps,
         [&](QIRNO_PostProcessor& p) { p.ColorGradingLUT = gm::sprite_get_texture(invert, 0); },
         [](const Pixels& in, const Pixels& out) {
             int worst = 0;
             // Alpha, the fourth byte of a pixel, is skipped because the table inverts colour
             // only. For an exact inverse the sum cancels: 255 - 40 - 215 = 0.
             for (std::size_t i = 0; i < in.bytes.size(); ++i)
                 if (i % 4 != 3)
                     worst = std::max(worst, std::abs(255 - in.bytes[i] - out.bytes[i]));
             EXPECT_LE(worst, 1);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const gm::Surface picture = make_picture(size, size, c.picture);
        const Pixels in = read(picture);
        QIRNO_PostProcessor post;
        c.set(post);
        const std::string name = std::string("post_") + c.label;
        const Pixels out = draw_to_pixels(
            size, size, {0, 0, 0, 0}, [&] { post.draw(picture, 0, 0); }, name.c_str());
        c.check(in, out);
        gm::surface_free(picture);
    }
    // Freed only after the loop, because the last case draws with this sprite's texture.
    gm::sprite_delete(invert);
}

} // namespace
} // namespace qirno_test
