// The heads-up display: OMain's Draw GUI, over the presented frame.
#include "demo/actors/floating_text.hpp"
#include "demo/actors/item.hpp"
#include "demo/actors/player.hpp"
#include "demo/actors/zombie.hpp"
#include "demo/flow/draw_text_shadow.hpp"
#include "demo/flow/main_controller.hpp"
#include "demo/shared/assets.hpp"
#include "demo/shared/game_globals.hpp"
#include "engine/gm.hpp"

namespace demo {

namespace {

// Colour constants keep red in the low byte, so 128 is red at half strength.
constexpr double c_dark_red = 128;

// Projects a point 42 units above the zombie's origin to the screen and centres a 60 by 10 pixel
// bar on it. The size is in pixels, so the bar does not shrink with distance.
void draw_health_bar(const QIRNO_Camera& camera, const OZombie& zombie) {
    // Unhurt and dead zombies get no bar. This also keeps the fill's share of the width above 0.
    if (gm::real_le(zombie.hp, 0) || gm::real_eq(zombie.hp, zombie.hpMax))
        return;
    const std::optional<QIRNO_Vec4> at = camera.world_to_screen(QIRNO_Vec3(zombie.x, zombie.y, zombie.z + 42));
    if (!at)
        return;
    constexpr double width = 60, height = 10;
    const double left = gm::round(at->X - width * 0.5);
    const double top = gm::round(at->Y - height * 0.5);
    gm::draw_rectangle_color(left, top, left + width, top + height, gm::c_black, gm::c_black, gm::c_black, gm::c_black,
                             false);
    // The fill lies 2 pixels inside the black box, which leaves 56 pixels at full health: hp 25 of
    // 100 gives 14. The four colours go clockwise from the top left, so the bar darkens downward.
    gm::draw_rectangle_color(left + 2, top + 2, left + 2 + (width - 4) * (zombie.hp / zombie.hpMax),
                             top + 2 + height - 4, gm::c_red, gm::c_red, c_dark_red, c_dark_red, false);
}

// Text whose top-left corner sits on a world point, when that point is in
// front of the camera.
void draw_at(const QIRNO_Camera& camera, double x, double y, double z, const std::string& text) {
    if (const std::optional<QIRNO_Vec4> at = camera.world_to_screen(QIRNO_Vec3(x, y, z)))
        DrawTextShadow(at->X, at->Y, text);
}

} // namespace

void OMain::draw_hud_() {
    const double W = gm::window_get_width();
    const double H = gm::window_get_height();
    const gm::Font font = gm::draw_get_font();
    const OPlayer* player = gm::first<OPlayer>();
    const GameGlobals& g = global();

    // World-anchored drawing needs the camera to project with. Without a player or a camera it is
    // skipped, while the score and countdown below are still drawn.
    if (player != nullptr && player->camera) {
        const QIRNO_Camera& camera = *player->camera;
        gm::with<OZombie>([&](OZombie& zombie) { draw_health_bar(camera, zombie); });
        gm::draw_set_font(font_small);
        gm::with<OFloatingText>([&](OFloatingText& text) { draw_at(camera, text.x, text.y, text.z, text.text); });
        gm::with<OItem>([&](OItem& item) {
            // Leaves the callback for this item only; the one already being picked up shows no
            // prompt.
            if (player->pickupTarget == item.id())
                return;
            // Measured on the ground plane, so a difference in height does not count.
            if (gm::real_le(gm::point_distance(item.x, item.y, player->x, player->y), item.pickupRange))
                draw_at(camera, item.x, item.y, item.z, "E");
        });
        gm::draw_set_font(font);
        if (player->aiming)
            gm::draw_sprite(gm::sprite_asset(sprite_reticle), 0, gm::round(W / 2), gm::round(H / 2));
    }

    gm::draw_set_font(font_medium);
    gm::draw_set_halign(gm::fa_center);
    std::string scoreText = gm::string(gm::score());
    // appended piece by piece: GCC 12 warns of a false overlap (-Wrestrict)
    // for a literal put before a temporary string
    if (gm::real_gt(g.scoreBonus, 0)) {
        // The bonus stands apart from the kills: 12 kills and a bonus of 30 read as 12+30, not 42.
        scoreText += "+";
        scoreText += gm::string(g.scoreBonus);
    }
    DrawTextShadow(gm::floor(W * 0.5), 16, scoreText);

    gm::draw_set_font(font_small);
    gm::draw_set_halign(gm::fa_right);
    // The number is rounded up but the colour is chosen from the exact value, and the two still
    // agree: 5.2 shows a white 6s, and 5 or less shows at most 5s in red.
    DrawTextShadow(W - 16, 16, gm::string(gm::ceil(waveTimeout)) + "s",
                   gm::real_gt(waveTimeout, 5) ? gm::c_white : gm::c_red);

    if (player != nullptr && gm::real_gt(player->ammo, 0)) {
        // Bottom alignment lets the margin be counted from the window's lower edge. It is put back
        // to top at once, since the other texts are placed by their top.
        gm::draw_set_valign(gm::fa_bottom);
        DrawTextShadow(W - 16, H - 16, player->ammo);
        gm::draw_set_valign(gm::fa_top);
    }

    if (gm::real_eq(g.gameSpeed, 0)) {
        gm::draw_set_font(font_large);
        gm::draw_set_halign(gm::fa_center);
        gm::draw_set_valign(gm::fa_bottom);
        // The pulse uses real time, not the game's delta time, since the game speed is 0 here. One
        // cycle takes 720 ms.
        const double alpha = 0.5 + 0.5 * gm::dsin(real_time_milliseconds() * 0.5);
        DrawTextShadow(gm::round(W * 0.5), H - 16, "PAUSE", gm::c_white, gm::c_black, alpha);
        gm::draw_set_valign(gm::fa_top);
    }

    // Draw state is global, so it is handed back for whatever draws next.
    gm::draw_set_halign(gm::fa_left);
    gm::draw_set_font(font);
}

} // namespace demo
