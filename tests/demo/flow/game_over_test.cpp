#include "demo/demo_fixture.hpp"
#include "demo/flow/game_over.hpp"
#include "draw_log.hpp"
#include "engine/platform/events.hpp"

#include <cmath>
#include <vector>

namespace {

using demo_test::draw_log;
using demo_test::DrawnText;

// The game-over room on its own: its one object draws the last game's result.
class GameOver : public DemoTest {
protected:
    void SetUp() override {
        DemoTest::SetUp();
        // through the start room, which makes what a new game needs
        gm::game_start(demo::room_start);
        gm::room_goto(demo::room_game_over);
        ASSERT_EQ(gm::room_current(), demo::room_game_over);
        // the game just ended: 7 kills and 12 seconds of bonus
        gm::score() = 7;
        demo::global().scoreBonus = 12;
        screen = gm::first<demo::OGameOver>();
        ASSERT_NE(screen, nullptr);
    }
    std::vector<DrawnText> draw() {
        gm::gpu_recorder_start();
        screen->on_draw_gui();
        gm::gpu_recorder_stop();
        return draw_log().texts;
    }
    static double height_of_q(int font) {
        gm::draw_set_font(gm::Font(font));
        const double h = gm::string_height("Q");
        gm::draw_set_font(gm::Font());
        return h;
    }
    demo::OGameOver* screen = nullptr;
};

// Five lines, each a black shadow 2 pixels right and down and then the
// white text, centred on the window, spaced by the heights of their fonts.
TEST_F(GameOver, LaysOutTheResultWithItsSumsAndPutsTheFontBack) {
    const double h0 = height_of_q(0), h1 = height_of_q(1), h2 = height_of_q(2);
    gm::draw_set_font(demo::font_small);
    gm::draw_set_halign(gm::fa_right);
    const std::vector<DrawnText> texts = draw();
    ASSERT_EQ(texts.size(), 10u);
    const double W = gm::window_get_width(), H = gm::window_get_height();
    const double x = gm::round(W * 0.5);
    double y = gm::round(H * 0.5) - 2 * h1;
    struct Line {
        const char* text;
        double y;
    };
    const std::vector<Line> lines = {
        {"Game Over", y},
        {"Score: 19", y += h1},
        {"Zombie kills: 7", y += 2 * h0},
        {"Time bonus: 12", y += h2},
        {"Press LMB to try again", y += h2 * 3},
    };
    for (std::size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(lines[i].text);
        const DrawnText& shadow = texts[2 * i];
        const DrawnText& text = texts[2 * i + 1];
        EXPECT_EQ(shadow.text, lines[i].text);
        EXPECT_EQ(text.text, lines[i].text);
        EXPECT_EQ(text.x, x);
        EXPECT_EQ(text.y, lines[i].y);
        EXPECT_EQ(text.halign, gm::fa_center);
        EXPECT_EQ(shadow.x, x + 2);
        EXPECT_EQ(shadow.y, lines[i].y + 2);
        EXPECT_EQ((std::vector<int>{shadow.red, shadow.green, shadow.blue}), (std::vector<int>{0, 0, 0}));
        EXPECT_EQ((std::vector<int>{text.red, text.green, text.blue}), (std::vector<int>{255, 255, 255}));
        EXPECT_EQ(shadow.alpha, text.alpha);
        if (i < 4) {
            EXPECT_EQ(text.alpha, 255);
        }
        EXPECT_NEAR((text.left + text.right) / 2, x, 2); // centred
    }
    EXPECT_EQ(gm::draw_get_font(), demo::font_small);
    EXPECT_EQ(gm::draw_get_halign(), gm::fa_left); // left, not what it was
}

// The prompt's alpha follows the game's clock on a 720 ms cycle.
TEST_F(GameOver, ThePromptBlinksOnTheGamesClock) {
    gm::platform_set_fixed_step_us(90000);
    struct Case {
        std::int64_t at_ms;
        int alpha;
    };
    const std::vector<Case> cases = {{180, 255}, {360, 128}, {540, 0}, {720, 128}, {900, 255}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.at_ms);
        while (gm::current_time() < c.at_ms) gm::platform_pump_events();
        ASSERT_EQ(gm::current_time(), c.at_ms);
        const std::vector<DrawnText> texts = draw();
        if (c.alpha == 0) {
            // fully transparent: drawn or not, nothing shows
            for (const DrawnText& t : texts) {
                if (t.text == "Press LMB to try again") {
                    EXPECT_EQ(t.alpha, 0);
                }
            }
            continue;
        }
        ASSERT_EQ(texts.size(), 10u);
        EXPECT_NEAR(texts[9].alpha, c.alpha, 1);
        EXPECT_NEAR(texts[8].alpha, c.alpha, 1);
    }
}

// No bonus: the score is the kills.
TEST_F(GameOver, WithoutABonusTheScoreIsTheKills) {
    demo::global().scoreBonus = 0;
    const std::vector<DrawnText> texts = draw();
    ASSERT_GE(texts.size(), 4u);
    EXPECT_EQ(texts[3].text, "Score: 7");
    EXPECT_EQ(texts[5].text, "Zombie kills: 7");
}

// A click in the first half second is lost; the next one after it restarts.
TEST_F(GameOver, ClicksInTheFirstHalfSecondAreIgnored) {
    gm::platform_set_fixed_step_us(100000);
    const double start = screen->time;
    while (gm::current_time() - start <= 500) {
        SCOPED_TRACE(gm::current_time() - start);
        screen->on_global_left_pressed(); // from outside a frame a room change is at once
        ASSERT_EQ(gm::room_current(), demo::room_game_over);
        gm::platform_pump_events();
    }
    screen->on_global_left_pressed();
    EXPECT_EQ(gm::room_current(), demo::room_demo);
}

} // namespace
