/*
 * Draws through the engine in a headless window and reads the pixels back. One GPU context serves
 * the whole program, while each test starts its own room with one GuiDrawer in it, whose handlers
 * call functions that the test sets. A canvas of the window's size stays the render target, so
 * both direct drawing and the output of game_frame land where rgba can read them. It starts fully
 * transparent, so alpha tells whether anything was drawn on a pixel. State that outlives a test,
 * such as the hooks, the GUI mapping and the draw settings, is put back in SetUp, in TearDown or
 * by the test itself.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <unistd.h>

#include "engine/gm.hpp"
#include "engine/game/game_state.hpp"
#include "engine/platform/frame_clock.hpp"
#include "support/driver_pin.hpp"

namespace {

// Both sizes divide evenly by the scales used below, so the mapped rectangles end on whole pixels.
constexpr int window_width = 256, window_height = 96;

// One context for the whole program: the runtime's frame draws Draw GUI in
// the window's mapping, so the window's size is fixed here.
class GuiEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        gm::GpuConfig config;
        config.width = window_width;
        config.height = window_height;
        config.title = "gui tests";
        config.headless = true;
        gm::gpu_startup(config);
        qirno_test::pin_driver_libraries();
    }
    void TearDown() override {
        // The room of the last test is still running at this point, so it is ended while the GPU
        // context exists.
        gm::game_end();
        gm::gpu_shutdown();
    }
};

// The variable exists to run the registration before main; its value is not read. GoogleTest owns
// the environment and deletes it.
[[maybe_unused]] ::testing::Environment* const environment = ::testing::AddGlobalTestEnvironment(new GuiEnvironment);

// Runs whatever the test gives it in Draw GUI, and in Draw and Post Draw.
struct GuiDrawer : gm::Object {
    // Static because the engine creates the instance: a test can set a hook without finding the
    // object first. They outlive a test, so SetUp and TearDown both clear them. An empty one is
    // skipped, since calling it would throw.
    static inline std::function<void()> draw;
    static inline std::function<void()> draw_world, draw_post;
    void on_draw() override {
        if (draw_world)
            draw_world();
    }
    void on_draw_post() override {
        if (draw_post)
            draw_post();
    }
    void on_draw_gui() override {
        if (draw)
            draw();
    }
};

// Unpacks a pixel with red in the lowest byte and alpha in the highest, so 0xFF0000FF gives 255,
// 0, 0, 255.
std::vector<int> rgba(gm::Surface s, int x, int y) {
    const std::int64_t p = gm::surface_getpixel_ext(s, x, y);
    return {int(p & 0xFF), int((p >> 8) & 0xFF), int((p >> 16) & 0xFF), int((p >> 24) & 0xFF)};
}

// Each of red, green and blue within `tolerance` of the colour's.
::testing::AssertionResult near_colour(const std::vector<int>& pixel, double colour, int tolerance = 12) {
    const auto c = static_cast<std::int64_t>(colour);
    const int want[3] = {int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)};
    for (int i = 0; i < 3; ++i)
        if (std::abs(pixel[static_cast<std::size_t>(i)] - want[i]) > tolerance)
            return ::testing::AssertionFailure()
                   << "pixel (" << pixel[0] << ", " << pixel[1] << ", " << pixel[2] << ") is not near (" << want[0]
                   << ", " << want[1] << ", " << want[2] << ")";
    return ::testing::AssertionSuccess();
}

class GuiTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Static, so the type is registered once for the program: these tests share one running
        // engine and do not shut it down in between.
        static const gm::ObjectIndex drawer = gm::object_add<GuiDrawer>("GuiDrawer");
        // Ends the room of the test before, so that its drawer is gone when the state is reset and
        // the new room starts.
        gm::game_end();
        gm::detail::game_state().gui = {};
        gm::detail::gpu_reset_state();
        gm::detail::reset_current_matrices();
        gm::platform_set_fixed_step_us(16667);
        gm::draw_set_font(gm::Font{});
        gm::draw_set_colour(gm::c_white);
        gm::draw_set_alpha(1.0);
        GuiDrawer::draw = nullptr;
        GuiDrawer::draw_world = GuiDrawer::draw_post = nullptr;
        gm::RoomDescription room;
        room.name = "gui";
        room.layers = {{"Instances", 0}};
        gm::game_start(gm::room_add(std::move(room)));
        gm::game_frame(); // the room starts
        gm::instance_create_layer(0, 0, "Instances", drawer);
        // a window-sized surface stands in for the back buffer, so its
        // pixels can be read
        canvas = gm::surface_create(window_width, window_height);
        // Stays the target during game_frame as well, which is how the frame's output gets onto
        // the canvas.
        gm::surface_set_target(canvas);
        gm::draw_clear_alpha(gm::c_black, 0.0);
    }
    void TearDown() override {
        // Takes off every target still set, until the call reports none left, so the canvas is not
        // in use when it is freed.
        while (gm::surface_reset_target()) {
        }
        gm::surface_free(canvas);
        GuiDrawer::draw = nullptr;
        GuiDrawer::draw_world = GuiDrawer::draw_post = nullptr;
    }
    gm::Surface canvas;
};

TEST_F(GuiTest, RectangleCornerColoursReachTheirCornersAndBlendBetween) {
    const double c1 = gm::c_red, c2 = gm::c_lime, c3 = gm::c_blue, c4 = gm::c_white;
    // The colours go clockwise from the top left. The right and bottom ends are not covered, so
    // the last pixel is 63, not 64.
    gm::draw_rectangle_colour(0, 0, 64, 64, c1, c2, c3, c4, false);
    EXPECT_TRUE(near_colour(rgba(canvas, 0, 0), c1));
    EXPECT_TRUE(near_colour(rgba(canvas, 63, 0), c2));
    EXPECT_TRUE(near_colour(rgba(canvas, 63, 63), c3));
    EXPECT_TRUE(near_colour(rgba(canvas, 0, 63), c4));
    EXPECT_EQ(rgba(canvas, 64, 10)[3], 0); // x2 itself is not covered
    // an edge blends its two corners alone, whichever diagonal splits the quad
    EXPECT_TRUE(near_colour(rgba(canvas, 32, 0), gm::make_colour_rgb(128, 128, 0)));
    // The left edge runs from red (255, 0, 0) to white (255, 255, 255), so its middle is about
    // (255, 128, 128).
    EXPECT_TRUE(near_colour(rgba(canvas, 0, 32), gm::make_colour_rgb(255, 128, 128)));
    // the centre lies on a diagonal: the mean of one opposite pair
    const auto centre = rgba(canvas, 32, 32);
    // Red with blue gives (128, 0, 128), lime with white gives (128, 255, 128). Which of them
    // appears depends on the diagonal along which the quad is split, so both pass.
    EXPECT_TRUE(near_colour(centre, gm::make_colour_rgb(128, 0, 128)) ||
                near_colour(centre, gm::make_colour_rgb(128, 255, 128)))
        << centre[0] << " " << centre[1] << " " << centre[2];

    // outlined: the corners in their colours, the inside left alone
    gm::draw_clear_alpha(gm::c_black, 0.0);
    gm::draw_rectangle_colour(100, 10, 140, 50, c1, c2, c3, c4, true);
    // The tolerance is twice the default here. The far corners are at 139 and 49, one short of the
    // ends given.
    EXPECT_TRUE(near_colour(rgba(canvas, 100, 10), c1, 24));
    EXPECT_TRUE(near_colour(rgba(canvas, 139, 10), c2, 24));
    EXPECT_TRUE(near_colour(rgba(canvas, 139, 49), c3, 24));
    EXPECT_TRUE(near_colour(rgba(canvas, 100, 49), c4, 24));
    EXPECT_EQ(rgba(canvas, 120, 30)[3], 0);

    // half transparent: every edge pixel covered once, corners too
    gm::draw_clear_alpha(gm::c_black, 0.0);
    gm::draw_set_alpha(0.5);
    const int l = 100, t = 10, r = 140, b = 50;
    gm::draw_rectangle_colour(l, t, r, b, gm::c_white, gm::c_white, gm::c_white, gm::c_white, true);
    // The middle of the top edge, away from the corners, serves as the measure for all other edge
    // pixels.
    const int edge_alpha = rgba(canvas, 120, t)[3];
    EXPECT_GT(edge_alpha, 0);
    int wrong = 0;
    // Scans one pixel beyond the rectangle on each side, so a line drawn too far out counts as
    // wrong. A corner drawn by two sides would blend twice and differ from edge_alpha.
    for (int y = t - 1; y <= b; ++y)
        for (int x = l - 1; x <= r; ++x) {
            const bool inside = x >= l && x < r && y >= t && y < b;
            const bool edge = inside && (x == l || x == r - 1 || y == t || y == b - 1);
            wrong += rgba(canvas, x, y)[3] != (edge ? edge_alpha : 0);
        }
    EXPECT_EQ(wrong, 0);
}

TEST_F(GuiTest, TextCornerColoursShadeTheTextsBox) {
    // red along the top of the box, blue along the bottom
    gm::draw_text_colour(4, 4, "HHHH", gm::c_red, gm::c_red, gm::c_blue, gm::c_blue, 1.0);
    const int height = static_cast<int>(gm::string_height("H"));
    int top_row = -1, bottom_row = -1;
    // Finds the first and last row with a solid glyph pixel. Alpha above 200 leaves out the soft
    // edges of the letters, whose colour says less about the shading.
    for (int y = 4; y < 4 + height; ++y)
        for (int x = 4; x < 60; ++x)
            if (rgba(canvas, x, y)[3] > 200) {
                if (top_row < 0)
                    top_row = y;
                bottom_row = y;
            }
    ASSERT_GE(top_row, 0);
    ASSERT_GT(bottom_row, top_row + 4);
    // Red minus blue at the first solid pixel of a row: above 0 near the red top, below 0 near the
    // blue bottom, and 0 if the row has none.
    const auto redness = [&](int y) {
        for (int x = 4; x < 60; ++x)
            if (const auto p = rgba(canvas, x, y); p[3] > 200)
                return p[0] - p[2];
        return 0;
    };
    EXPECT_GT(redness(top_row), 0);
    EXPECT_LT(redness(bottom_row), 0);
    // Opposite signs alone would pass with 1 and -1; the margin of 60 asks for a clear change down
    // the box.
    EXPECT_GT(redness(top_row), redness(bottom_row) + 60);
}

// The game's fonts come from its manifest by asset index, each at its own
// size; -1 is the engine's default font.
TEST_F(GuiTest, FontsAreReachedByAssetIndex) {
    namespace fs = std::filesystem;
    // The process id keeps runs that go on at the same time out of each other's directory.
    const fs::path dir = fs::temp_directory_path() / ("gui_fonts_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    // Needs this font to be installed at this path; copy_file throws if it is missing, which fails
    // the test.
    fs::copy_file("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", dir / "bold.ttf",
                  fs::copy_options::overwrite_existing);
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the manifest is loaded.
    std::ofstream(dir / "assets.json") << R"({"assets": [
        {"kind": "font", "index": 0, "name": "FntMedium", "files": ["bold.ttf"], "size": 28},
        {"kind": "font", "index": 1, "name": "FntLarge", "files": ["bold.ttf"], "size": 56},
        {"kind": "font", "index": 2, "name": "FntSmall", "files": ["bold.ttf"], "size": 18}]})";
    ::setenv("QIRNO_DATA_DIR", dir.c_str(), 1);
    gm::detail::asset_manifest_load((dir / "assets.json").string());

    // Measured while the default font from SetUp is still set, to compare with later.
    const double default_height = gm::string_height("Q");
    double heights[3];
    for (int i = 0; i < 3; ++i) {
        gm::draw_set_font(gm::Font(i));
        EXPECT_EQ(gm::draw_get_font().id, i);
        heights[i] = gm::string_height("Q");
    }
    // The sizes are 28, 56 and 18 for indices 0, 1 and 2, so the order by height is 2, 0, 1. The
    // default font is smaller than all three.
    EXPECT_LT(heights[2], heights[0]);
    EXPECT_LT(heights[0], heights[1]);
    EXPECT_LT(default_height, heights[2]);
    EXPECT_THROW(gm::draw_set_font(gm::Font(3)), gm::Error);
    EXPECT_EQ(gm::draw_get_font().id, 2); // the refused font changed nothing
    gm::draw_set_font(gm::Font{});
    EXPECT_DOUBLE_EQ(gm::string_height("Q"), default_height);

    ::unsetenv("QIRNO_DATA_DIR");
    // The manifest is shared by the whole program, so it is dropped before its files are deleted.
    gm::detail::asset_manifest_reset();
    fs::remove_all(dir);
}

TEST_F(GuiTest, DrawGuiMapsGuiPixelsOntoTheWindowByScaleAndOffset) {
    struct Case {
        const char* label;
        std::function<void()> set_up;
        double gui_width, gui_height;
        int left, top, right, bottom; // window pixels a GUI rectangle (2, 3)-(6, 8) covers, end excluded
    };
    // A window pixel is the GUI pixel times the scale plus the offset. At scale 2 with offset 10,
    // 4 the left side is 2 * 2 + 10 = 14 and the bottom 8 * 2 + 4 = 20. The GUI's size is the
    // window's divided by the scale, 128 by 48 here, and the offset does not change it.
    const Case cases[] = {
        {"the default: the application surface over the window", [] {}, window_width, window_height, 2, 3, 6, 8},
        {"maximized at scale 1 is one GUI pixel a window pixel", [] { gm::display_set_gui_maximize(1, 1); },
         window_width, window_height, 2, 3, 6, 8},
        {"maximized at scale 2 with an offset", [] { gm::display_set_gui_maximize(2, 2, 10, 4); }, window_width / 2.0,
         window_height / 2.0, 14, 10, 22, 20},
        {"maximized at different scales", [] { gm::display_set_gui_maximize(4, 1); }, window_width / 4.0, window_height,
         8, 3, 24, 8},
        {"a half-sized application surface is stretched",
         [] { gm::surface_resize(gm::application_surface(), window_width / 2, window_height / 2); }, window_width / 2.0,
         window_height / 2.0, 4, 6, 12, 16},
    };
    GuiDrawer::draw = [] {
        gm::draw_rectangle_colour(2, 3, 6, 8, gm::c_white, gm::c_white, gm::c_white, gm::c_white, false);
    };
    const auto view_before = gm::matrix_get(gm::matrix_view);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Drops the mapping of the case before, so that each one starts from the default.
        gm::detail::game_state().gui = {};
        c.set_up();
        EXPECT_DOUBLE_EQ(gm::display_get_gui_width(), c.gui_width);
        EXPECT_DOUBLE_EQ(gm::display_get_gui_height(), c.gui_height);
        gm::draw_clear_alpha(gm::c_black, 0.0);
        gm::game_frame();
        // the covered pixels are exactly the mapped rectangle
        int left = window_width, top = window_height, right = -1, bottom = -1;
        for (int y = 0; y < window_height; ++y)
            for (int x = 0; x < window_width; ++x)
                if (rgba(canvas, x, y)[3] > 128) {
                    left = std::min(left, x);
                    top = std::min(top, y);
                    right = std::max(right, x + 1);
                    bottom = std::max(bottom, y + 1);
                }
        EXPECT_EQ(left, c.left);
        EXPECT_EQ(top, c.top);
        EXPECT_EQ(right, c.right);
        EXPECT_EQ(bottom, c.bottom);
        // the frame gives the caller's matrices back
        EXPECT_EQ(gm::matrix_get(gm::matrix_view), view_before);
    }
    // The last case halved the application surface, which outlives the test, so it gets its full
    // size back for the tests that follow.
    gm::surface_resize(gm::application_surface(), window_width, window_height);
}

TEST_F(GuiTest, PostDrawIsInWindowPixelsWhateverCameraDrawLeft) {
    // Draw ends under a 3D camera, as a game's renderer leaves it; a
    // window-sized rectangle in Post Draw still covers the whole window
    GuiDrawer::draw_world = [] {
        gm::matrix_set(gm::matrix_view, gm::matrix_build_lookat(0, -50, 40, 0, 0, 0, 0, 0, 1));
        gm::matrix_set(gm::matrix_projection,
                       gm::matrix_build_projection_perspective_fov(60, double(window_width) / window_height, 1, 1000));
    };
    GuiDrawer::draw_post = [] {
        gm::draw_rectangle_colour(0, 0, window_width, window_height, gm::c_white, gm::c_white, gm::c_white, gm::c_white,
                                  false);
    };
    gm::game_frame();
    int uncovered = 0;
    // Checks all 256 * 96 = 24576 pixels. Had the 3D camera stayed in force, the rectangle would
    // be seen in perspective and leave some of them empty.
    for (int y = 0; y < window_height; ++y)
        for (int x = 0; x < window_width; ++x) uncovered += rgba(canvas, x, y)[3] < 128;
    EXPECT_EQ(uncovered, 0);
}

TEST_F(GuiTest, AMaximizeThatIsRefusedKeepsTheMapping) {
    gm::display_set_gui_maximize(2, 2);
    const double inf = INFINITY;
    struct Case {
        const char* label;
        double xs, ys, xo, yo;
    };
    // In the last case both scales are valid and just the offset is not. If the scales were stored
    // before the offset is checked, the width would become 256 instead of staying at 128.
    const Case cases[] = {
        {"zero scale", 0, 1, 0, 0},
        {"negative scale", 1, -1, 0, 0},
        {"not a number", NAN, 1, 0, 0},
        {"infinite offset", 1, 1, inf, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_THROW(gm::display_set_gui_maximize(c.xs, c.ys, c.xo, c.yo), gm::Error);
        EXPECT_DOUBLE_EQ(gm::display_get_gui_width(), window_width / 2.0);
    }
}

TEST_F(GuiTest, DebugOverlayDrawsAPanelOfRecentFramesAndRestoresTheDrawState) {
    // steady frames with a slow one now and then, to colour the bars
    for (int i = 0; i < 60; ++i) {
        // In microseconds: 4 of the 60 frames take 50 ms, 8 take 25 ms and the rest about 16.7 ms.
        gm::platform_set_fixed_step_us(i % 15 == 14 ? 50000 : i % 7 == 6 ? 25000 : 16667);
        gm::game_frame();
    }
    EXPECT_FALSE(gm::debug_overlay_is_shown());
    EXPECT_EQ(rgba(canvas, 20, 20)[3], 0); // hidden: nothing drawn

    gm::show_debug_overlay(true);
    // Values unlike the defaults, set right before the frame, so that the checks below notice if
    // the overlay leaves its own behind.
    gm::draw_set_colour(gm::c_orange);
    gm::draw_set_alpha(0.25);
    gm::draw_set_halign(gm::fa_right);
    gm::platform_set_fixed_step_us(16667);
    gm::game_frame();
    // With this variable set, the canvas is also saved as a picture to look at; the checks do not
    // depend on it.
    if (const char* dir = std::getenv("QIRNO_TEST_PICTURES"))
        gm::surface_save(canvas, std::string(dir) + "/debug_overlay.png");
    EXPECT_GT(rgba(canvas, 10, 10)[3], 40);              // the panel
    EXPECT_EQ(rgba(canvas, window_width - 8, 80)[3], 0); // outside it
    EXPECT_DOUBLE_EQ(gm::draw_get_colour(), gm::c_orange);
    EXPECT_DOUBLE_EQ(gm::draw_get_alpha(), 0.25);
    EXPECT_EQ(gm::draw_get_halign(), gm::fa_right);
    EXPECT_TRUE(gm::draw_get_font().is_none());
    // Put back here because SetUp sets the font, colour and alpha by name, but neither the
    // alignment nor the overlay.
    gm::draw_set_halign(gm::fa_left);
    gm::show_debug_overlay(false);
}

} // namespace
