/*
 * Compares what the text measuring calls promise with what drawing and font loading deliver. The
 * alignment tests draw on a fully transparent surface and look for pixels with non-zero alpha,
 * then hold their extent against a box computed from string_width and string_height. Wrapping is
 * checked through the measuring calls alone, and the font tests load files, with the last one
 * reading the glyph table directly.
 */
#include "gpu_fixture.hpp"

#include "engine/gpu/graphics_state.hpp"

namespace gm::test {
namespace {

class Text : public GpuTest {
protected:
    // The first and last columns holding any ink, -1 when none.
    static std::pair<int, int> ink_columns(Surface s) {
        int first = -1, last = -1;
        for (int x = 0; x < surface_get_width(s); ++x)
            for (int y = 0; y < surface_get_height(s); ++y)
                if ((surface_getpixel_ext(s, x, y) >> 24) != 0) {
                    // Columns are visited from left to right, so first is set once while last
                    // keeps moving. One inked pixel settles a column, hence the break.
                    if (first < 0)
                        first = x;
                    last = x;
                    break;
                }
        return {first, last};
    }
};

TEST_F(Text, GlyphsLieWhereStringWidthSaysForEachAlignment) {
    const std::string text = "HIH";
    const double width = string_width(text);
    const double height = string_height(text);
    ASSERT_GT(width, 10);
    ASSERT_GT(height, 5);
    EXPECT_DOUBLE_EQ(string_height("a\nb"), 2 * height);
    struct Case {
        const char* label;
        int halign;
        double left; // where the text's box starts for x = 60
    };
    // The centred box starts half a width to the left, rounded down to a whole pixel: a width of
    // 33 would give 60 - 16 = 44.
    const Case cases[] = {
        {"left", fa_left, 60},
        {"center", fa_center, 60 - std::floor(width / 2)},
        {"right", fa_right, 60 - width},
    };
    const Surface s = target(120, 40);
    draw_set_colour(c_white);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Ink left from the previous alignment would widen the measured range, so each case starts
        // from zero alpha.
        draw_clear_alpha(c_black, 0.0);
        draw_set_halign(c.halign);
        draw_text(60, 10, text);
        const auto [first, last] = ink_columns(s);
        // the H's stems sit inside the advance box, a pixel or two from its edges
        EXPECT_GE(first, c.left);
        EXPECT_LE(first, c.left + 3);
        EXPECT_LE(last, c.left + width);
        EXPECT_GE(last, c.left + width - 4);
    }
}

TEST_F(Text, VerticalAlignmentMovesTheBoxByItsHeight) {
    const Surface s = target(60, 80);
    draw_set_colour(c_white);
    const double height = string_height("H");
    for (int valign : {fa_top, fa_middle, fa_bottom}) {
        SCOPED_TRACE(valign);
        draw_clear_alpha(c_black, 0.0);
        draw_set_valign(valign);
        draw_text(5, 40, "H");
        int top = -1, bottom = -1;
        // The same scan as ink_columns with the loops swapped, so it finds the first and last
        // inked rows.
        for (int y = 0; y < 80; ++y)
            for (int x = 0; x < 60; ++x)
                if ((surface_getpixel_ext(s, x, y) >> 24) != 0) {
                    if (top < 0)
                        top = y;
                    bottom = y;
                    break;
                }
        // A height of 21 would start the box at 40 for top, 40 - 10 = 30 for middle and 40 - 21 =
        // 19 for bottom.
        const double box_top = valign == fa_top ? 40 : valign == fa_middle ? 40 - std::floor(height / 2) : 40 - height;
        EXPECT_GE(top, box_top);
        EXPECT_LE(bottom, box_top + height);
    }
}

TEST_F(Text, WrappingLongTextCutsAtTheLastSpaceThatFits) {
    std::string words;
    for (int i = 0; i < 4000; ++i) words += i == 0 ? "abcd" : " abcd";
    const double three = string_width("abcd abcd abcd");
    const double wrap = three + 0.5; // a fourth word, or even its space, does not fit
    struct Case {
        const char* label;
        std::string text;
        double width;
        double lines;
    };
    const Case cases[] = {
        {"20,000 characters in words of four", words, three, 1334},
        {"one word of 20,000 characters is never cut", std::string(20000, 'a'), string_width(std::string(20000, 'a')),
         1},
        {"a line break starts afresh", "abcd abcd abcd abcd\nabcd", three, 3},
    };
    const double line = string_height("a");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_DOUBLE_EQ(string_width_ext(c.text, -1, wrap), c.width);
        EXPECT_DOUBLE_EQ(string_height_ext(c.text, -1, wrap), c.lines * line);
    }
}

TEST_F(Text, FontsLoadFromFilesAndBadFilesGiveNone) {
    // The path is absolute, so the test needs this font installed; the assertion below stops it
    // otherwise.
    const Font font = font_add("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", 30, true, false, 32, 127);
    ASSERT_TRUE(font_exists(font));
    const double small = string_width("Wide");
    draw_set_font(font);
    EXPECT_GT(string_width("Wide"), small);
    // The empty handle takes the loaded font out of use before it is deleted. Afterwards the stale
    // handle throws, whereas a file that cannot be loaded yields a none handle without throwing.
    draw_set_font(Font{});
    font_delete(font);
    EXPECT_FALSE(font_exists(font));
    EXPECT_THROW(draw_set_font(font), Error);
    EXPECT_TRUE(font_add("/nonexistent/font.ttf", 12, false, false, 32, 127).is_none());
}

// A glyph wider than the atlas's usual 512 pixels (this one is 833 wide at
// 512) gets an atlas wide enough, rather than running into the next row.
TEST_F(Text, EveryGlyphLiesInsideItsAtlas) {
    const Font font = font_add("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 512, false, false, 0x2030, 0x2031);
    ASSERT_TRUE(font_exists(font));
    // Dereferencing the lookup relies on the font_exists check above, and data is read only before
    // font_delete.
    const detail::FontData& data = *detail::graphics_state().fonts.added.find(font.id);
    ASSERT_EQ(data.glyphs.size(), 2u);
    for (const auto& [code, glyph] : data.glyphs) {
        SCOPED_TRACE(code);
        EXPECT_GT(glyph.width, 0);
        EXPECT_LE(glyph.x + glyph.width, data.atlas_width);
        EXPECT_LE(glyph.y + glyph.height, data.atlas_height);
    }
    font_delete(font);
}

} // namespace
} // namespace gm::test
