#include "engine/game/play.hpp"

#include "engine/game/frame.hpp"
#include "engine/gpu/context.hpp"
#include "engine/gpu/draw.hpp"
#include "engine/gpu/surface.hpp"
#include "engine/platform/input.hpp"

namespace gm {

Surface game_frame_on_application_surface(double clear_colour) {
    const Surface target = application_surface();
    surface_set_target(target);
    draw_clear(clear_colour);
    game_frame();
    // a frame that left targets set must not leave them to the next one
    while (surface_get_target() != target && surface_reset_target()) {
    }
    surface_reset_target();
    return target;
}

namespace {

void play_frame() {
    game_frame_on_application_surface(c_black);
    // a renderer presents into the application surface and turns its own
    // drawing off; the window shows it all the same
    application_surface_draw_enable(true);
    application_surface_composite();
    gpu_present();
}

} // namespace

void game_play(const PlayHooks& hooks) {
    while (!platform_quit_requested()) {
        if (hooks.before_frame)
            hooks.before_frame();
        play_frame();
        if (hooks.after_frame)
            hooks.after_frame();
    }
    game_end();
}

} // namespace gm
