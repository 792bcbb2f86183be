/*
 * Covers the life of a sprite: made from a picture file or from pixels in memory, split into
 * frames, queried, copied, saved and deleted. The tests write small PNG files with write_png, load
 * them with gm::sprite_add and compare the stored RGBA bytes. Files that cannot be read must give
 * a none handle, while pixels of the wrong size and queries on a deleted sprite must throw.
 */
#include "engine/core/error.hpp"
#include "engine/core/image_codec.hpp"
#include "engine/core/sprite.hpp"

#include "support/temp_dir.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Writes a PNG of w x h RGBA pixels into the folder; returns its path.
std::string write_png(const qirno_test::TempDir& dir, const std::string& name, int w, int h,
                      const std::vector<std::uint8_t>& rgba) {
    // The path is returned even when writing fails; the failure is recorded and the calling test
    // goes on.
    std::string path = dir.file(name);
    EXPECT_TRUE(gm::detail::image_write_png(path, w, h, rgba.data()));
    return path;
}

// Top row red, green; bottom row blue, white (opaque).
const std::vector<std::uint8_t> two_by_two = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};

TEST(SpriteAdd, PngGivesSizeOriginAndPixels) {
    qirno_test::TempDir dir;
    gm::Sprite s = gm::sprite_add(write_png(dir, "a.png", 2, 2, two_by_two), 1, false, false, 1, 2);
    ASSERT_FALSE(s.is_none());
    EXPECT_TRUE(gm::sprite_exists(s));
    EXPECT_EQ(gm::sprite_get_width(s), 2);
    EXPECT_EQ(gm::sprite_get_height(s), 2);
    EXPECT_EQ(gm::sprite_get_xoffset(s), 1);
    EXPECT_EQ(gm::sprite_get_yoffset(s), 2);
    EXPECT_EQ(gm::sprite_get_number(s), 1);
    const gm::detail::SpriteImage* image = gm::detail::sprite_image(s);
    ASSERT_NE(image, nullptr);
    ASSERT_EQ(image->frames.size(), 1u);
    EXPECT_EQ(image->frames[0], two_by_two);
    // There is one texture slot for the one frame, present although nothing has been drawn yet.
    EXPECT_EQ(image->textures.size(), 1u);
    gm::sprite_delete(s);
    EXPECT_FALSE(gm::sprite_exists(s));
    // After deletion the lookups differ: the internal one answers with a null pointer, while a
    // public getter throws.
    EXPECT_EQ(gm::detail::sprite_image(s), nullptr);
    EXPECT_THROW(gm::sprite_get_width(s), gm::Error);
}

TEST(SpriteAdd, StripSplitsIntoFramesAndRemoveBackClearsTheCornerColour) {
    qirno_test::TempDir dir;
    std::string path = write_png(dir, "strip.png", 2, 2, two_by_two);
    gm::Sprite s = gm::sprite_add(path, 2, true, false, 0, 0);
    ASSERT_FALSE(s.is_none());
    EXPECT_EQ(gm::sprite_get_width(s), 1);
    EXPECT_EQ(gm::sprite_get_number(s), 2);
    // A reference into the sprite's own image, so s must stay alive until the last comparison with
    // it.
    const auto& frames = gm::detail::sprite_image(s)->frames;
    // frame 1 is the right column: green over white; blue (bottom-left) became clear in frame 0
    EXPECT_EQ(frames[1], (std::vector<std::uint8_t>{0, 255, 0, 255, 255, 255, 255, 255}));
    // The corner pixel is 0, 0, 255, 255. Clearing it sets the alpha to 0 and keeps the colour,
    // giving 0, 0, 255, 0; the red pixel above does not match and stays opaque.
    EXPECT_EQ(frames[0], (std::vector<std::uint8_t>{255, 0, 0, 255, 0, 0, 255, 0}));

    gm::Sprite copy = gm::sprite_duplicate(s);
    EXPECT_NE(copy, s);
    EXPECT_EQ(gm::detail::sprite_image(copy)->frames, frames);
    ASSERT_TRUE(gm::sprite_save_strip(copy, dir.file("saved.png")));
    gm::Sprite reloaded = gm::sprite_add(dir.file("saved.png"), 1, false, false, 0, 0);
    // Saving puts the frames side by side: two frames 1 wide load again as one picture 2 wide.
    EXPECT_EQ(gm::sprite_get_width(reloaded), 2);
    for (gm::Sprite x : {s, copy, reloaded}) {
        gm::sprite_delete(x);
    }
}

TEST(SpriteAdd, UnreadableFilesGiveNone) {
    qirno_test::TempDir dir;
    write_png(dir, "ok.png", 2, 2, two_by_two);
    std::vector<std::uint8_t> bytes = dir.read("ok.png");
    // The signature alone of a PNG takes eight bytes, so a longer file is needed for the cut below
    // to lose real content.
    ASSERT_GT(bytes.size(), 8u);
    struct Case {
        const char* label;
        std::string path;
    };
    const std::vector<Case> cases = {
        {"missing", dir.file("missing.png")},
        {"not an image", dir.write("text.png", "this is not a picture")},
        {"empty", dir.write("empty.png", "")},
        {"truncated PNG",
         dir.write("cut.png", std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + bytes.size() / 2))},
        {"a folder", dir.path()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_TRUE(gm::sprite_add(c.path, 1, false, false, 0, 0).is_none());
    }
}

TEST(SpriteCreate, RegistersPixelsAndChecksTheirSize) {
    gm::detail::SpriteImage image;
    image.width = 1;
    image.height = 1;
    image.frames = {{1, 2, 3, 4}};
    gm::Sprite s = gm::detail::sprite_create(image);
    EXPECT_EQ(gm::sprite_get_number(s), 1);
    // The slot takes any shared object, so a plain number does for a texture here and no graphics
    // device is needed.
    gm::detail::sprite_image_mutable(s)->textures[0] = std::make_shared<int>(7);
    EXPECT_NE(gm::detail::sprite_image(s)->textures[0], nullptr);
    gm::sprite_delete(s);
    // Three bytes, where one pixel needs 1 * 1 * 4 = 4. Without this check a later reader would
    // run past the end of the frame.
    image.frames = {{1, 2, 3}};
    EXPECT_THROW(gm::detail::sprite_create(image), gm::Error);
}

} // namespace
