#include "prop_data_fixture.hpp"

#include "engine/audio/wav_file.hpp"
#include "engine/gpu/font.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

namespace {

using qirno_test::DemoDataTest;

// Sounds 0 to 26, each a mono 16-bit WAV the engine reads, a few hundred
// milliseconds long, loud enough to hear and never clipped. The roles show in
// the sound: a gunshot lasts longer than a footstep, a clink rings high.
TEST_F(DemoDataTest, EverySoundIsAShortWavTheEngineReads) {
    const auto sounds = gm::detail::asset_manifest_of_kind("sound");
    std::set<int> indices;
    for (const gm::AssetEntry& entry : sounds) {
        if (entry.source.find("demo/assets.json") == std::string::npos)
            continue; // the library's own
        SCOPED_TRACE(entry.name);
        indices.insert(entry.index);
        const gm::detail::WavSound wav = gm::detail::wav_read_file(file(entry.files.at(0)));
        EXPECT_EQ(wav.rate, 44100);
        const double seconds = static_cast<double>(wav.samples.size()) / wav.rate;
        EXPECT_GE(seconds, 0.15);
        EXPECT_LE(seconds, 0.6);
        int peak = 0;
        for (std::int16_t s : wav.samples) peak = std::max(peak, std::abs(static_cast<int>(s)));
        EXPECT_GT(peak, 20000);
        EXPECT_LT(peak, 32767);
        EXPECT_EQ(wav.samples.back(), 0);
    }
    std::set<int> expected;
    for (int i = 0; i <= 26; ++i) expected.insert(i);
    EXPECT_EQ(indices, expected);
    const auto duration = [&](int index) {
        const gm::AssetEntry* e = gm::detail::asset_find("sound", index);
        return gm::detail::wav_read_file(file(e->files.at(0))).samples.size();
    };
    EXPECT_GT(duration(2), duration(8)); // gunshot against footstep
}

// Fonts 0, 1 and 2 are DejaVu Sans Bold at 28, 56 and 18 pixels, read by
// the engine from the data folder: the large one is the tallest, the small
// one the shortest, and each has the glyphs the game writes.
TEST_F(DemoDataTest, TheThreeFontsLoadAtTheirSizes) {
    struct Case {
        int index;
        double size;
    };
    const std::vector<Case> cases = {{0, 28}, {1, 56}, {2, 18}};
    std::vector<double> heights;
    for (const Case& c : cases) {
        SCOPED_TRACE("font " + std::to_string(c.index));
        const gm::AssetEntry* entry = gm::detail::asset_find("font", c.index);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->size, c.size);
        EXPECT_EQ(entry->files, (std::vector<std::string>{"Fonts/DejaVuSans-Bold.ttf"}));
        ASSERT_TRUE(gm::font_exists(gm::Font{c.index}));
        gm::draw_set_font(gm::Font{c.index});
        EXPECT_GT(gm::string_width("PAUSE 0123456789"), 0.0);
        heights.push_back(gm::string_height("E"));
    }
    gm::draw_set_font(gm::Font{});
    EXPECT_GT(heights[1], heights[0]);
    EXPECT_GT(heights[0], heights[2]);
    EXPECT_NEAR(heights[1] / heights[0], 2.0, 0.2);
}

} // namespace
