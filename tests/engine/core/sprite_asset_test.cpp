/*
 * Checks how gm::sprite_asset turns an index into a sprite by way of the asset manifest. The
 * fixture builds a data folder, points QIRNO_DATA_DIR at it and resets the manifest, so that each
 * test's lookups read that folder. The tests follow an index to its image, whether from a file or
 * from a function registered in code, then look at repeated calls, at faults and at a shutdown
 * between two calls.
 */
#include "engine/core/asset_manifest.hpp"
#include "engine/core/error.hpp"
#include "engine/core/image_codec.hpp"
#include "engine/core/sprite.hpp"
#include "engine/core/sprite_asset.hpp"
#include "engine/engine_shutdown.hpp"

#include "support/temp_dir.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// A data folder whose assets.json names a two-frame strip at sprite asset
// 13, one whose file is missing at 14 and one at 15 that is not an image;
// the engine starts afresh around each test.
class SpriteAssetTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Drops sprites that an earlier test may have left in the engine, since these tests share
        // one process and would otherwise meet each other's indices.
        gm::engine_shutdown();
        ::setenv("QIRNO_DATA_DIR", dir.path().c_str(), 1);
        std::filesystem::create_directories(dir.file("Sprites"));
        // 4 x 2: the left frame red, the right one blue
        std::vector<std::uint8_t> rgba;
        // Pixels go row by row: x of 0 and 1 give 255, 0, 0, 255, and x of 2 and 3 give 0, 0, 255,
        // 255. Each row therefore runs red, red, blue, blue, and cutting it in two gives one
        // colour per frame.
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 4; ++x)
                rgba.insert(rgba.end(), {std::uint8_t(x < 2 ? 255 : 0), 0, std::uint8_t(x < 2 ? 0 : 255), 255});
        ASSERT_TRUE(gm::detail::image_write_png(dir.file("Sprites/Strip.png"), 4, 2, rgba.data()));
        dir.write("Sprites/Bad.png", std::string("not a png"));
        dir.write("assets.json", R"({"assets": [
            {"kind": "sprite", "index": 13, "name": "SprStrip", "files": ["Sprites/Strip.png"], "frames": 2, "xorigin": 1, "yorigin": 1},
            {"kind": "sprite", "index": 14, "name": "SprGone", "files": ["Sprites/Gone.png"]},
            {"kind": "sprite", "index": 15, "name": "SprBad", "files": ["Sprites/Bad.png"]}]})");
        // Must follow the variable and the files: a manifest read earlier would still describe
        // another folder.
        gm::detail::asset_manifest_reset();
    }
    void TearDown() override {
        ::unsetenv("QIRNO_DATA_DIR");
        // Comes after the variable is removed, so nothing read from this test's folder is carried
        // into the next test.
        gm::detail::asset_manifest_reset();
        gm::engine_shutdown();
    }
    qirno_test::TempDir dir;
};

TEST_F(SpriteAssetTest, AnIndexGivesTheManifestsImageOnceWithItsFramesAndOrigin) {
    const gm::Sprite sprite = gm::sprite_asset(13);
    ASSERT_TRUE(gm::sprite_exists(sprite));
    EXPECT_EQ(gm::sprite_get_number(sprite), 2);
    EXPECT_EQ(gm::sprite_get_width(sprite), 2);
    EXPECT_EQ(gm::sprite_get_xoffset(sprite), 1);
    EXPECT_EQ(gm::sprite_get_yoffset(sprite), 1);
    // Four pixels across two frames gives frames 2 wide. Byte 2 of a frame is the blue part of its
    // first RGBA pixel.
    EXPECT_EQ(gm::detail::sprite_image(sprite)->frames[1][2], 255); // blue in the second frame
    // Asking again must give the same handle, not a second sprite made from the same file.
    EXPECT_EQ(gm::sprite_asset(13), sprite);
}

TEST_F(SpriteAssetTest, AnImageRegisteredInCodeServesItsIndex) {
    gm::AssetEntry entry;
    entry.kind = "sprite";
    entry.index = 40;
    entry.name = "SprMadeInCode";
    entry.source = "the test";
    // This entry names no files: the function supplies the pixels, one RGBA pixel for a 1 x 1
    // image.
    entry.image = [] {
        gm::detail::SpriteImage image;
        image.width = image.height = 1;
        image.frames.push_back({1, 2, 3, 4});
        return image;
    };
    gm::asset_register(entry);
    const gm::Sprite sprite = gm::sprite_asset(40);
    EXPECT_EQ(gm::detail::sprite_image(sprite)->frames[0], (std::vector<std::uint8_t>{1, 2, 3, 4}));
}

TEST_F(SpriteAssetTest, FaultsNameTheIndexAndThePathAndKeepNothing) {
    struct Case {
        const char* label;
        std::int64_t index;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"no entry", 99, "no sprite asset 99"},
        {"missing file", 14, "Sprites/Gone.png"},
        {"not an image", 15, "Sprites/Bad.png"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        try {
            gm::sprite_asset(c.index);
            // Reached only when no error was thrown. It records the failure without throwing, so
            // the remaining cases still run.
            ADD_FAILURE() << "no error";
        } catch (const gm::Error& e) {
            EXPECT_NE(std::string(e.what()).find(c.expected), std::string::npos) << e.what();
        }
    }
    // mended on disk, the next call finds it
    std::filesystem::copy_file(dir.file("Sprites/Strip.png"), dir.file("Sprites/Gone.png"));
    // Index 14 failed in the loop above, and the manifest is not reset in between, so this
    // succeeds only if that failure was not remembered.
    EXPECT_TRUE(gm::sprite_exists(gm::sprite_asset(14)));
}

// A restart of the engine makes the sprite again rather than naming a freed one.
TEST_F(SpriteAssetTest, AShutdownForgetsTheSprites) {
    // Made so that the shutdown has a sprite to forget. The two handles are not compared, as the
    // test does not require the new one to differ from the old.
    const gm::Sprite first = gm::sprite_asset(13);
    gm::engine_shutdown();
    const gm::Sprite again = gm::sprite_asset(13);
    EXPECT_TRUE(gm::sprite_exists(again));
    EXPECT_EQ(gm::sprite_get_number(again), 2);
    (void)first;
}

} // namespace
