/*
 * Shows the final score and waits for a click that leads back to the demo room. Create notes the
 * time, the click handler measures its delay from it, and Draw GUI lays out the lines downward
 * from above the middle of the window.
 */
#include "demo/flow/game_over.hpp"

#include "demo/flow/draw_text_shadow.hpp"
#include "demo/shared/assets.hpp"
#include "demo/shared/game_globals.hpp"
#include "demo/shared/rooms.hpp"
#include "engine/gm.hpp"

namespace demo {

void OGameOver::on_create() { time = real_time_milliseconds(); }

void OGameOver::on_global_left_pressed() {
    // a click within the first half second is lost, not remembered
    if (gm::real_gt(real_time_milliseconds() - time, 500))
        gm::room_goto(room_demo);
}

void OGameOver::on_draw_gui() {
    const double W = gm::window_get_width();
    const double H = gm::window_get_height();
    const gm::Font font = gm::draw_get_font();
    const double score = gm::score();
    const double bonus = global().scoreBonus;
    gm::draw_set_halign(gm::fa_center);

    gm::draw_set_font(font_large);
    double h = gm::string_height("Q");
    const double x = gm::round(W * 0.5);
    // y is the top of the next line. It starts two large lines above the middle, and each advance
    // uses h, the height of the font last set.
    double y = gm::round(H * 0.5) - h * 2;
    DrawTextShadow(x, y, "Game Over");
    y += h;

    gm::draw_set_font(font_medium);
    h = gm::string_height("Q");
    DrawTextShadow(x, y, "Score: " + gm::string(score + bonus));
    y += h * 2;

    gm::draw_set_font(font_small);
    h = gm::string_height("Q");
    DrawTextShadow(x, y, "Zombie kills: " + gm::string(score));
    y += h;
    DrawTextShadow(x, y, "Time bonus: " + gm::string(bonus));
    y += h * 3;

    gm::draw_set_font(font_medium);
    // dsin takes degrees, so half a degree per millisecond makes one pulse in 720 ms, with alpha
    // between 0 and 1.
    const double alpha = gm::dsin(real_time_milliseconds() * 0.5) * 0.5 + 0.5;
    DrawTextShadow(x, y, "Press LMB to try again", gm::c_white, gm::c_black, alpha);

    // The font returns to what it was before; the alignment is set to left whatever it was.
    gm::draw_set_font(font);
    gm::draw_set_halign(gm::fa_left);
}

} // namespace demo
