#include "prop_data_fixture.hpp"

#include "tools/demo_assets/skin_layout.hpp"

#include "engine/core/sprite.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using qirno_test::DemoDataTest;

// A manifest sprite read the way its entry says: the file cut into its
// frames, with its origin.
struct Loaded {
    gm::Sprite sprite;
    const gm::detail::SpriteImage* image = nullptr;
};

Loaded load(const std::string& data, int index) {
    const gm::AssetEntry* entry = gm::detail::asset_find("sprite", index);
    EXPECT_NE(entry, nullptr) << "sprite " << index;
    if (entry == nullptr)
        return {};
    const gm::Sprite sprite =
        gm::sprite_add(data + "/" + entry->files.at(0), entry->frames, false, true, entry->xorigin, entry->yorigin);
    return {sprite, gm::detail::sprite_image(sprite)};
}

std::array<int, 4> texel(const gm::detail::SpriteImage& image, int frame, int x, int y) {
    const auto& f = image.frames.at(static_cast<std::size_t>(frame));
    const std::size_t at = (static_cast<std::size_t>(y) * image.width + x) * 4;
    return {f[at], f[at + 1], f[at + 2], f[at + 3]};
}

// Every sprite of the manifest decodes into the frames and the size it
// declares, with the origins the game places them by.
TEST_F(DemoDataTest, EverySpriteHasItsFramesSizeAndOrigin) {
    struct Case {
        int index, frames, width, height, xorigin, yorigin;
    };
    const std::vector<Case> cases = {
        {0, 1, 64, 64, 32, 32},  {1, 1, 256, 16, 0, 0}, {10, 1, 10, 10, 5, 5},   {13, 2, 64, 64, 0, 0},
        {15, 2, 64, 64, 32, 32}, {16, 2, 64, 64, 0, 0}, {18, 1, 32, 32, 16, 16},
    };
    EXPECT_EQ(gm::detail::asset_manifest_of_kind("sprite").size(), cases.size());
    for (const Case& c : cases) {
        SCOPED_TRACE("sprite " + std::to_string(c.index));
        const Loaded s = load(data, c.index);
        ASSERT_NE(s.image, nullptr);
        EXPECT_EQ(gm::sprite_get_number(s.sprite), c.frames);
        EXPECT_EQ(gm::sprite_get_width(s.sprite), c.width);
        EXPECT_EQ(gm::sprite_get_height(s.sprite), c.height);
        EXPECT_EQ(gm::sprite_get_xoffset(s.sprite), c.xorigin);
        EXPECT_EQ(gm::sprite_get_yoffset(s.sprite), c.yorigin);
        gm::sprite_delete(s.sprite);
    }
}

// The colour-grading table maps every colour to itself; the mask is solid;
// the flash and the reticle fade to nothing at their corners.
TEST_F(DemoDataTest, TheTableIsTheIdentityAndTheMasksAreWhereTheyShouldBe) {
    const Loaded lut = load(data, 1);
    ASSERT_NE(lut.image, nullptr);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 256; ++x) {
            const auto t = texel(*lut.image, 0, x, y);
            ASSERT_EQ(t, (std::array<int, 4>{(x % 16) * 17, y * 17, (x / 16) * 17, 255})) << x << ", " << y;
        }
    const Loaded mask = load(data, 10);
    ASSERT_NE(mask.image, nullptr);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) ASSERT_EQ(texel(*mask.image, 0, x, y)[3], 255);
    for (int index : {0, 15, 18}) {
        SCOPED_TRACE("sprite " + std::to_string(index));
        const Loaded s = load(data, index);
        ASSERT_NE(s.image, nullptr);
        EXPECT_EQ(texel(*s.image, 0, 0, 0)[3], 0);
        EXPECT_GT(texel(*s.image, 0, s.image->width / 2, s.image->height / 2)[3], 200);
        gm::sprite_delete(s.sprite);
    }
    gm::sprite_delete(lut.sprite);
    gm::sprite_delete(mask.sprite);
}

// The skins hold one colour across each band (the face's features and the
// shoes aside), a different one in each band, and two different looks.
TEST_F(DemoDataTest, TheSkinsFillTheSharedBands) {
    using namespace demo_assets;
    for (int index : {13, 16}) {
        const Loaded s = load(data, index);
        ASSERT_NE(s.image, nullptr);
        ASSERT_EQ(s.image->width, skin_width);
        ASSERT_EQ(s.image->height, skin_height);
        std::array<std::array<int, 4>, 2> shirts{};
        for (int frame = 0; frame < 2; ++frame) {
            SCOPED_TRACE("sprite " + std::to_string(index) + " frame " + std::to_string(frame));
            auto middle = [&](SkinBand band, double u) {
                const double v = (skin_band_v0(band) + skin_band_v1(band)) / 2;
                return texel(*s.image, frame, static_cast<int>(u * skin_width), static_cast<int>(v * skin_height));
            };
            const auto skin = middle(SkinBand::Skin, 0.5), shirt = middle(SkinBand::Shirt, 0.5),
                       trousers = middle(SkinBand::Trousers, 0.5), hair = middle(SkinBand::Face, 0.25);
            shirts[static_cast<std::size_t>(frame)] = shirt;
            auto distance = [](const std::array<int, 4>& a, const std::array<int, 4>& b) {
                return std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]);
            };
            EXPECT_GT(distance(skin, shirt), 40);
            EXPECT_GT(distance(shirt, trousers), 40);
            EXPECT_GT(distance(skin, hair), 40);
            // every texel of the skin band lies near its colour
            for (int y = static_cast<int>(skin_band_v0(SkinBand::Skin) * skin_height);
                 y < static_cast<int>(skin_band_v1(SkinBand::Skin) * skin_height); ++y)
                for (int x = 0; x < skin_width; ++x) ASSERT_LT(distance(texel(*s.image, frame, x, y), skin), 45);
        }
        EXPECT_NE(shirts[0], shirts[1]);
        gm::sprite_delete(s.sprite);
    }
}

double rgbm_luminance(const std::array<int, 4>& t) {
    const double m = t[3] / 255.0 * 6.0;
    return (0.2126 * t[0] + 0.7152 * t[1] + 0.0722 * t[2]) / 255.0 * m;
}

// The skies are 2:1 pictures; the image-based lights are 8 bands of 2:1,
// lit as day and night: the day's diffuse band outshines the night's, its
// sharp band holds the sun above the light's range of the sky, and the
// diffuse band varies less than the sharp one.
TEST_F(DemoDataTest, TheSkiesAndTheirLightsHaveTheShapesTheShadersRead) {
    for (const char* tag : {"+60", "-15"}) {
        SCOPED_TRACE(tag);
        const gm::Sprite sky =
            gm::sprite_add(file(std::string("QIRNO/Skies/Sky") + tag + ".png"), 1, false, true, 0, 0);
        ASSERT_TRUE(gm::sprite_exists(sky));
        EXPECT_EQ(gm::sprite_get_width(sky), 2 * gm::sprite_get_height(sky));
        gm::sprite_delete(sky);
    }
    std::array<double, 2> diffuse{}, sharpPeak{};
    int k = 0;
    for (const char* tag : {"+60", "-15"}) {
        SCOPED_TRACE(tag);
        const gm::Sprite ibl =
            gm::sprite_add(file(std::string("QIRNO/Skies/IBL") + tag + ".png"), 1, false, true, 0, 0);
        ASSERT_TRUE(gm::sprite_exists(ibl));
        const auto* image = gm::detail::sprite_image(ibl);
        const int band = image->height / 8;
        ASSERT_EQ(image->height, band * 8);
        ASSERT_EQ(image->width, band * 2);
        double lo = 1e9, hi = 0, sum = 0, peak = 0;
        for (int y = 7 * band; y < 8 * band; ++y)
            for (int x = 0; x < image->width; ++x) {
                const double l = rgbm_luminance(texel(*image, 0, x, y));
                lo = std::min(lo, l);
                hi = std::max(hi, l);
                sum += l;
            }
        for (int y = 0; y < band; ++y)
            for (int x = 0; x < image->width; ++x) peak = std::max(peak, rgbm_luminance(texel(*image, 0, x, y)));
        diffuse[k] = sum / (band * image->width);
        sharpPeak[k] = peak;
        EXPECT_LT(hi - lo, peak);
        ++k;
        gm::sprite_delete(ibl);
    }
    EXPECT_GT(diffuse[0], 10 * diffuse[1]);
    EXPECT_GT(sharpPeak[0], 1.0); // the sun, brighter than white
}

} // namespace
