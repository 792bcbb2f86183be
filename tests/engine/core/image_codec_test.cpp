/*
 * Runs the image codec through encode, decode and write, using generated pixels instead of stored
 * picture files. The round trip feeds the encoder's output to the decoder and compares every byte,
 * and the refusal tests cut that same output short to get damaged input. Encoding reports failure
 * as an empty vector, while decoding and writing report it as false. A hand-built GIF supplies
 * large canvases without large test data.
 */
#include "engine/core/image_codec.hpp"

#include "support/temp_dir.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// w x h pixels, each byte distinct enough that a swapped row or channel shows.
std::vector<std::uint8_t> pattern(int w, int h) {
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(w) * h * 4);
    // Since 37 is odd, the values repeat only after 256 bytes. The largest image here, 2 x 7,
    // takes 56 bytes, so no two bytes of one image are equal.
    for (std::size_t i = 0; i < rgba.size(); ++i) rgba[i] = static_cast<std::uint8_t>(i * 37 + 11);
    return rgba;
}

// A GIF whose canvas is w x h around one image of one pixel: a few bytes for
// a canvas of any size.
std::vector<std::uint8_t> gif_canvas(int w, int h) {
    // The canvas sides go in as two bytes each, low byte first: 9000 is 0x2328 and becomes 0x28,
    // 0x23. A side above 65535 does not fit.
    const auto lo = [](int v) { return static_cast<std::uint8_t>(v & 0xFF); };
    const auto hi = [](int v) { return static_cast<std::uint8_t>(v >> 8); };
    return {'G', 'I', 'F', '8', '9', 'a', lo(w), hi(w), lo(h), hi(h), 0x80, 0, 0, 0,    0,    0, 255, 255,
            255, ',', 0,   0,   0,   0,   1,     0,     1,     0,     0,    2, 2, 0x44, 0x01, 0, ';'};
}

TEST(ImageCodec, PngRoundTripKeepsSizeAndEveryByte) {
    struct Case {
        const char* label;
        int width, height;
    };
    const std::vector<Case> cases = {{"one pixel", 1, 1}, {"wide", 5, 2}, {"tall", 2, 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const std::vector<std::uint8_t> rgba = pattern(c.width, c.height);
        const std::vector<std::uint8_t> png = gm::detail::image_encode_png(c.width, c.height, rgba.data());
        ASSERT_FALSE(png.empty());
        gm::detail::RgbaImage decoded;
        ASSERT_TRUE(gm::detail::image_decode(png, decoded));
        EXPECT_EQ(decoded.width, c.width);
        EXPECT_EQ(decoded.height, c.height);
        EXPECT_EQ(decoded.pixels, rgba);
    }
}

TEST(ImageCodec, EncodeRefusesBadInput) {
    const std::vector<std::uint8_t> rgba = pattern(2, 2);
    struct Case {
        const char* label;
        int width, height;
        const std::uint8_t* pixels;
    };
    // The last case claims a row of 2^30 * 4 = 2^32 bytes while the buffer holds 16, so the
    // refusal has to come before any pixel is read.
    const std::vector<Case> cases = {
        {"zero width", 0, 2, rgba.data()},
        {"zero height", 2, 0, rgba.data()},
        {"negative width", -2, 2, rgba.data()},
        {"no pixels", 2, 2, nullptr},
        {"row too long to address", 1 << 30, 1, rgba.data()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_TRUE(gm::detail::image_encode_png(c.width, c.height, c.pixels).empty());
    }
}

TEST(ImageCodec, DecodeRefusesWhatIsNotAnImageAndLeavesTheOutputAlone) {
    const std::vector<std::uint8_t> rgba = pattern(3, 3);
    const std::vector<std::uint8_t> png = gm::detail::image_encode_png(3, 3, rgba.data());
    const std::string text = "this is not a picture";
    struct Case {
        const char* label;
        std::vector<std::uint8_t> bytes;
    };
    // The GIF case stands for 81,000,000 pixels, which would take 324,000,000 bytes as RGBA.
    const std::vector<Case> cases = {
        {"empty", {}},
        {"text", std::vector<std::uint8_t>(text.begin(), text.end())},
        {"signature only", std::vector<std::uint8_t>(png.begin(), png.begin() + 8)},
        {"truncated", std::vector<std::uint8_t>(png.begin(), png.begin() + png.size() / 2)},
        {"a canvas of 9000 x 9000", gif_canvas(9000, 9000)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Three bytes do not match 7 x 9, so these values cannot come from a decode; a partial
        // write before the failure would show.
        gm::detail::RgbaImage out{7, 9, {1, 2, 3}};
        EXPECT_FALSE(gm::detail::image_decode(c.bytes, out));
        EXPECT_EQ(out.width, 7);
        EXPECT_EQ(out.height, 9);
        EXPECT_EQ(out.pixels, (std::vector<std::uint8_t>{1, 2, 3}));
    }
}

// The bound is on the pixels, not on a side: a long strip of frames is read.
TEST(ImageCodec, DecodeReadsAWideStripOfFewPixels) {
    gm::detail::RgbaImage out;
    // 60000 x 2 is only 120,000 pixels, so the strip passes although its width is far beyond the
    // refused 9000.
    ASSERT_TRUE(gm::detail::image_decode(gif_canvas(60000, 2), out));
    EXPECT_EQ(out.width, 60000);
    EXPECT_EQ(out.height, 2);
    EXPECT_EQ(out.pixels.size(), std::size_t{60000} * 2 * 4);
}

TEST(ImageCodec, WritePngStoresTheEncodedBytesOrFails) {
    qirno_test::TempDir dir;
    const std::vector<std::uint8_t> rgba = pattern(2, 3);
    ASSERT_TRUE(gm::detail::image_write_png(dir.file("a.png"), 2, 3, rgba.data()));
    EXPECT_EQ(dir.read("a.png"), gm::detail::image_encode_png(2, 3, rgba.data()));
    // The write does not create missing folders, and a size the encoder refuses makes the write
    // fail too.
    EXPECT_FALSE(gm::detail::image_write_png(dir.file("no/folder/a.png"), 2, 3, rgba.data()));
    EXPECT_FALSE(gm::detail::image_write_png(dir.file("b.png"), 0, 3, rgba.data()));
}

} // namespace
