#include "demo/actors/floating_text.hpp"
#include "demo/actors/item.hpp"
#include "demo/actors/player.hpp"
#include "demo/actors/zombie.hpp"
#include "demo/demo_fixture.hpp"
#include "demo/flow/main_controller.hpp"
#include "draw_log.hpp"
#include "engine/platform/events.hpp"

#include <algorithm>
#include <vector>

namespace {

using demo_test::draw_log;
using demo_test::DrawLog;
using demo_test::DrawnText;

// The demo room of a new game, the player's camera at a known place looking
// along +X, nothing else in the room but what a test makes; the HUD is
// drawn on the recording device.
class Hud : public DemoTest {
protected:
    void SetUp() override {
        DemoTest::SetUp();
        gm::game_start(demo::room_start);
        main = gm::first<demo::OMain>();
        player = gm::first<demo::OPlayer>();
        ASSERT_NE(main, nullptr);
        ASSERT_NE(player, nullptr);
        gm::instance_destroy(gm::object_index<demo::OZombie>());
        QIRNO_Camera& camera = *player->camera;
        camera.Position = QIRNO_Vec3(player->x, player->y, 100);
        camera.Direction = 0;
        camera.DirectionUp = 0;
        camera.update_matrices();
        W = gm::window_get_width();
        H = gm::window_get_height();
    }
    DrawLog draw() {
        gm::gpu_recorder_start();
        main->on_draw_gui();
        gm::gpu_recorder_stop();
        return draw_log();
    }
    template <class T>
    T& make(double x, double y) {
        const gm::InstanceId id = gm::instance_create_layer(x, y, "Instances", gm::object_index<T>());
        return *gm::instance_find<T>(id);
    }
    // The texts of a log (shadows skipped: each text follows its shadow).
    static std::vector<DrawnText> texts(const DrawLog& log) {
        std::vector<DrawnText> out;
        for (std::size_t i = 1; i < log.texts.size(); i += 2) out.push_back(log.texts[i]);
        return out;
    }
    static const DrawnText* find(const std::vector<DrawnText>& all, const std::string& text) {
        const auto it = std::find_if(all.begin(), all.end(), [&](const DrawnText& t) { return t.text == text; });
        return it == all.end() ? nullptr : &*it;
    }
    QIRNO_Vec4 screen_of(double x, double y, double z) const { return *player->camera->world_to_screen({x, y, z}); }
    demo::OMain* main = nullptr;
    demo::OPlayer* player = nullptr;
    double W = 0, H = 0;
};

// The screen-anchored lines: the score with its bonus, the countdown whose
// colour turns red once it shows 5, the ammunition while there is some, and
// the blinking pause; font and alignment as they were, left and top.
TEST_F(Hud, TheScreenLinesFollowTheGamesState) {
    struct Case {
        const char* label;
        double score, bonus, timeout, ammo, speed;
        const char* scoreText;
        const char* countdown;
        bool red;
    };
    const std::vector<Case> cases = {
        {"no bonus, 5.2 s left", 7, 0, 5.2, 0, 1, "7", "6s", false},
        {"a bonus, 5 s left, ammo", 7, 35, 5, 3, 1, "7+35", "5s", true},
        {"paused at 4.01 s", 0, 0, 4.01, 0, 0, "0", "5s", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        gm::score() = c.score;
        demo::global().scoreBonus = c.bonus;
        demo::global().gameSpeed = c.speed;
        main->waveTimeout = c.timeout;
        player->ammo = c.ammo;
        gm::draw_set_font(demo::font_large);
        const DrawLog log = draw();
        const std::vector<DrawnText> all = texts(log);
        ASSERT_EQ(log.texts.size() % 2, 0u);

        const DrawnText* score = find(all, c.scoreText);
        ASSERT_NE(score, nullptr);
        EXPECT_EQ(score->x, gm::floor(W * 0.5));
        EXPECT_EQ(score->y, 16);
        EXPECT_EQ(score->halign, gm::fa_center);
        EXPECT_EQ(score->blue, 255);

        const DrawnText* countdown = find(all, c.countdown);
        ASSERT_NE(countdown, nullptr);
        EXPECT_EQ(countdown->x, W - 16);
        EXPECT_EQ(countdown->y, 16);
        EXPECT_EQ(countdown->halign, gm::fa_right);
        const std::vector<int> colour{countdown->red, countdown->green, countdown->blue};
        const std::vector<int> expected = c.red ? std::vector<int>{255, 0, 0} : std::vector<int>{255, 255, 255};
        EXPECT_EQ(colour, expected);

        const DrawnText* ammo = find(all, "3");
        EXPECT_EQ(ammo != nullptr, c.ammo > 0);
        if (ammo) {
            EXPECT_EQ(ammo->x, W - 16);
            EXPECT_EQ(ammo->y, H - 16);
            EXPECT_EQ(ammo->halign, gm::fa_right);
            EXPECT_EQ(ammo->valign, gm::fa_bottom);
        }

        const DrawnText* pause = find(all, "PAUSE");
        EXPECT_EQ(pause != nullptr, c.speed == 0);
        if (pause) {
            EXPECT_EQ(pause->x, gm::round(W * 0.5));
            EXPECT_EQ(pause->y, H - 16);
            EXPECT_EQ(pause->halign, gm::fa_center);
            EXPECT_EQ(pause->valign, gm::fa_bottom);
        }
        // presented in Post-Draw, not here
        EXPECT_EQ(std::count(log.sprites.begin(), log.sprites.end(), "draw_surface_stretched"), 0);
        EXPECT_EQ(gm::draw_get_font(), demo::font_large);
        EXPECT_EQ(gm::draw_get_halign(), gm::fa_left);
        EXPECT_EQ(gm::draw_get_valign(), gm::fa_top);
    }
}

// "PAUSE" and its shadow blink together on a 720 ms cycle.
TEST_F(Hud, ThePauseBlinksOnTheGamesClock) {
    demo::global().gameSpeed = 0;
    gm::platform_set_fixed_step_us(60000);
    struct Case {
        std::int64_t at_ms;
        int alpha;
    };
    const std::vector<Case> cases = {{180, 255}, {360, 128}, {720, 128}, {900, 255}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.at_ms);
        while (gm::current_time() % 720 != c.at_ms % 720 || gm::current_time() < c.at_ms) gm::platform_pump_events();
        const DrawLog log = draw();
        int seen = 0;
        for (const DrawnText& t : log.texts) {
            if (t.text != "PAUSE")
                continue;
            ++seen;
            EXPECT_NEAR(t.alpha, c.alpha, 1);
        }
        EXPECT_EQ(seen, 2);
    }
}

// A bar over a wounded zombie in front of the camera: a black frame 60 x 10
// round the point 42 above it, and a fill 56 x hp / hpMax wide shading from
// red to dark red. None at full health, when dead or behind the camera.
TEST_F(Hud, HealthBarsShowTheWoundedZombiesInView) {
    const double x = player->x + 200, y = player->y;
    auto& wounded = make<demo::OZombie>(x, y);
    wounded.hp = 50;
    make<demo::OZombie>(x, y + 40).hp = wounded.hpMax;
    make<demo::OZombie>(x, y - 40).hp = 0;
    make<demo::OZombie>(player->x - 200, y).hp = 50; // behind the camera
    const DrawLog log = draw();
    ASSERT_EQ(log.rectangles.size(), 2u);
    const QIRNO_Vec4 at = screen_of(wounded.x, wounded.y, wounded.z + 42);
    const double left = gm::round(at.X - 30), top = gm::round(at.Y - 5);
    const auto& frame = log.rectangles[0];
    EXPECT_EQ(frame.left, left);
    EXPECT_EQ(frame.top, top);
    EXPECT_EQ(frame.right, left + 60);
    EXPECT_EQ(frame.bottom, top + 10);
    EXPECT_EQ(frame.top_colour, gm::c_black);
    const auto& fill = log.rectangles[1];
    EXPECT_EQ(fill.left, left + 2);
    EXPECT_EQ(fill.top, top + 2);
    EXPECT_EQ(fill.right - fill.left, 28);
    EXPECT_EQ(fill.bottom, top + 8);
    EXPECT_EQ(fill.top_colour, gm::c_red);
    EXPECT_EQ(fill.bottom_colour, 128);
}

// "E" over an item in reach (the ground plane's distance, height ignored)
// unless it is the one being picked up; damage numbers at their place.
TEST_F(Hud, PromptsAndNumbersSitOnTheirPoints) {
    auto& near = make<demo::OItem>(player->x + 12, player->y + 16); // exactly 20 away
    near.z = player->z + 50;
    auto& far = make<demo::OItem>(player->x + 20.5, player->y);
    (void)far;
    auto& number = make<demo::OFloatingText>(player->x + 100, player->y);
    number.text = "-45";
    number.z = 30;

    std::vector<DrawnText> all = texts(draw());
    ASSERT_EQ(std::count_if(all.begin(), all.end(), [](const DrawnText& t) { return t.text == "E"; }), 1);
    const QIRNO_Vec4 e = screen_of(near.x, near.y, near.z);
    EXPECT_DOUBLE_EQ(find(all, "E")->x, e.X);
    EXPECT_DOUBLE_EQ(find(all, "E")->y, e.Y);
    EXPECT_EQ(find(all, "E")->halign, gm::fa_left);
    const DrawnText* shown = find(all, "-45");
    ASSERT_NE(shown, nullptr);
    const QIRNO_Vec4 n = screen_of(number.x, number.y, number.z);
    EXPECT_DOUBLE_EQ(shown->x, n.X);

    player->pickupTarget = near.id();
    all = texts(draw());
    EXPECT_EQ(find(all, "E"), nullptr);
}

// The reticle while aiming, by the sprite's own origin at the centre.
TEST_F(Hud, TheReticleMarksTheCentreWhileAiming) {
    player->aiming = false;
    EXPECT_EQ(std::count(draw().sprites.begin(), draw().sprites.end(), "draw_sprite"), 0);
    player->aiming = true;
    gm::gpu_recorder_start();
    main->on_draw_gui();
    gm::gpu_recorder_stop();
    const gm::Sprite reticle = gm::sprite_asset(demo::sprite_reticle);
    bool found = false;
    for (const gm::GpuCall& call : gm::gpu_recorder_calls()) {
        if (call.name != "draw_sprite")
            continue;
        found = true;
        EXPECT_EQ(call.values[0], gm::round(W / 2) - gm::sprite_get_xoffset(reticle));
        EXPECT_EQ(call.values[1], gm::round(H / 2) - gm::sprite_get_yoffset(reticle));
    }
    EXPECT_TRUE(found);
}

} // namespace
