/*
 * Keeps recent frame lengths in a ring inside GuiState and paints them as a small panel of bars
 * and text. Recording does not look at whether the overlay is shown, so the graph already has its
 * history when it is switched on. Drawing only reads the ring, and goes through the same draw
 * calls and global state as the game, which is why it is wrapped in a SavedDrawState.
 */
#include "engine/game/debug_overlay.hpp"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "engine/core/math.hpp"
#include "engine/core/matrix.hpp"
#include "engine/game/game_state.hpp"
#include "engine/game/gui.hpp"
#include "engine/gpu/context.hpp"
#include "engine/gpu/draw.hpp"
#include "engine/gpu/font.hpp"
#include "engine/gpu/gpu_state.hpp"
#include "engine/gpu/shader.hpp"

namespace gm {
namespace {

// With a margin of 4 on each side the panel has 180 pixels for bars, enough for 60 of them at 3
// pixels; a longer ring needs a wider panel.
constexpr double panel_x = 8, panel_y = 8, panel_width = 188, panel_height = 64;
constexpr double bar_width = 3, graph_height = 32;

// Green within the target frame, yellow within two, red beyond.
double bar_colour(double frame_us, double target_us) {
    // The 5% slack keeps small timing jitter green: for a target of 16667 us, lime reaches to
    // about 17500 us and yellow to 33334 us.
    if (frame_us <= target_us * 1.05)
        return c_lime;
    return frame_us <= target_us * 2.0 ? c_yellow : c_red;
}

// Everything the overlay changes, put back when it is done.
struct SavedDrawState {
    SavedDrawState()
        : font(draw_get_font()), halign(draw_get_halign()), valign(draw_get_valign()), colour(draw_get_colour()),
          alpha(draw_get_alpha()), shader(shader_current()), view(matrix_get(matrix_view)),
          projection(matrix_get(matrix_projection)), world(matrix_get(matrix_world)) {
        // Paired with the pop in the destructor, so the two must stay balanced.
        gpu_push_state();
    }
    ~SavedDrawState() {
        gpu_pop_state();
        matrix_set(matrix_view, view);
        matrix_set(matrix_projection, projection);
        matrix_set(matrix_world, world);
        shader.is_none() ? shader_reset() : shader_set(shader);
        draw_set_font(font);
        draw_set_halign(halign);
        draw_set_valign(valign);
        draw_set_colour(colour);
        draw_set_alpha(alpha);
    }
    // A copy would pop the GPU state a second time.
    SavedDrawState(const SavedDrawState&) = delete;
    SavedDrawState& operator=(const SavedDrawState&) = delete;

    Font font;
    int halign, valign;
    double colour, alpha;
    Shader shader;
    std::vector<double> view, projection, world;
};

} // namespace

void show_debug_overlay(bool enable) { detail::game_state().gui.overlay = enable; }
bool debug_overlay_is_shown() { return detail::game_state().gui.overlay; }

namespace detail {

void debug_overlay_record(GuiState& gui, double frame_us) {
    gui.frame_us[static_cast<std::size_t>(gui.frame_next)] = frame_us;
    // In a ring of 4, the fifth frame overwrites slot 0, frame_next becomes 1 and frame_count
    // stays 4.
    gui.frame_next = (gui.frame_next + 1) % static_cast<int>(gui.frame_us.size());
    gui.frame_count = std::min(gui.frame_count + 1, static_cast<int>(gui.frame_us.size()));
}

void debug_overlay_draw(const GuiState& gui) {
    // Leaves before any state is saved; the zero count would also divide by zero in the mean.
    if (!gui.overlay || !gpu_is_started() || gui.frame_count == 0)
        return;
    const SavedDrawState saved;
    apply_window_view();
    shader_reset();
    // Blending is needed for the translucent panel; without depth test and culling, neither the
    // game's depth values nor the winding of a shape can hide it.
    gpu_set_blendenable(true);
    gpu_set_blendmode(bm_normal);
    gpu_set_ztestenable(false);
    gpu_set_zwriteenable(false);
    gpu_set_cullmode(cull_noculling);

    const int size = static_cast<int>(gui.frame_us.size());
    const int first = gui.frame_count < size ? 0 : gui.frame_next; // the oldest kept
    double total = 0;
    // Slots fill from 0 upwards, so the first frame_count of them are valid whether or not the
    // ring has wrapped.
    for (int i = 0; i < gui.frame_count; ++i) total += gui.frame_us[static_cast<std::size_t>(i)];
    // Adding size - 1 steps back one slot without going negative: in a ring of 4 with frame_next
    // 0, it reads slot 3.
    const double last = gui.frame_us[static_cast<std::size_t>((gui.frame_next + size - 1) % size)];
    const double mean = total / gui.frame_count;
    const double target = game_get_speed(gamespeed_microseconds);

    draw_set_alpha(0.6);
    draw_set_colour(c_black);
    draw_rectangle(panel_x, panel_y, panel_x + panel_width, panel_y + panel_height, false);

    // one bar a frame, oldest on the left, full height at two target frames
    draw_set_alpha(1.0);
    const double base = panel_y + panel_height - 4;
    for (int i = 0; i < gui.frame_count; ++i) {
        const double us = gui.frame_us[static_cast<std::size_t>((first + i) % size)];
        // A frame exactly on target gives 0.5 x 32 = 16 pixels. The lower clamp leaves a sliver
        // for very short frames, the upper keeps long ones inside the graph.
        const double h = std::clamp(us / (2.0 * target), 0.02, 1.0) * graph_height;
        const double x = panel_x + 4 + i * bar_width;
        const double c = bar_colour(us, target);
        draw_rectangle_colour(x, base - h, x + bar_width - 1, base, c, c, c, c, false);
    }
    // the target frame's line across the graph
    draw_set_colour(c_white);
    draw_set_alpha(0.5);
    // Half the graph's height is one target frame, as the full height is two.
    draw_rectangle(panel_x + 4, base - graph_height / 2, panel_x + 4 + size * bar_width, base - graph_height / 2 + 1,
                   false);

    char text[64];
    // The rate comes from the mean of the kept frames, the milliseconds from the last one alone: a
    // mean of 16667 us and a last frame of 20000 us read "60 fps  20.0 ms".
    std::snprintf(text, sizeof text, "%.0f fps  %.1f ms", mean > 0 ? 1e6 / mean : 0.0, last / 1000.0);
    draw_set_font(Font{});
    draw_set_halign(fa_left);
    draw_set_valign(fa_top);
    draw_set_alpha(1.0);
    draw_text(panel_x + 4, panel_y + 4, text);
}

} // namespace detail

} // namespace gm
