/*
 * Places the GUI layer on the window by building view, projection and world matrices from a scale
 * and an offset. The settings live in the shared GuiState: display_set_gui_maximize writes them,
 * and gui_mapping derives the current mapping from them on each call, so a resized window or
 * surface is picked up without any notice. GuiScope saves the three matrices, applies a mapping
 * and puts the saved ones back when it ends.
 */
#include "engine/game/gui.hpp"

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/error.hpp"
#include "engine/core/matrix.hpp"
#include "engine/game/game_state.hpp"
#include "engine/gpu/context.hpp"
#include "engine/gpu/surface.hpp"

namespace gm {
namespace {

// The view and projection that put GUI pixel (0, 0) at window pixel
// (xoffset, yoffset), one GUI pixel xscale by yscale window pixels, as the
// targets' own 2D views do (looking along +z from far in front of z = 0).
void apply_mapping(const detail::GuiMapping& m, double window_width, double window_height) {
    // The view spans the whole window measured in GUI pixels, and its centre is moved back by the
    // offset. With an 800 pixel wide window, xscale 2 and xoffset 100, width is 400 and cx is 150,
    // so the left edge shows GUI x -50 and GUI x 0 lands on window pixel 100. The mapping's own
    // width and height are not read here.
    const double width = window_width / m.xscale, height = window_height / m.yscale;
    const double cx = width / 2.0 - m.xoffset / m.xscale;
    const double cy = height / 2.0 - m.yoffset / m.yscale;
    matrix_set(matrix_view, matrix_build_lookat(cx, cy, -16000.0, cx, cy, 0.0, 0.0, 1.0, 0.0));
    matrix_set(matrix_projection, matrix_build_projection_ortho(width, height, 1.0, 32000.0));
    matrix_set(matrix_world, matrix_build_identity());
}

} // namespace

void display_set_gui_maximize(double xscale, double yscale, double xoffset, double yoffset) {
    const auto positive = [](double v) { return std::isfinite(v) && v > 0.0; };
    // Both checks come before the first write, so a throw leaves the earlier mapping whole. The
    // scales are divisors later, which is why zero is refused.
    if (!positive(xscale) || !positive(yscale))
        throw Error("display_set_gui_maximize: scale (" + std::to_string(xscale) + ", " + std::to_string(yscale) +
                    ") is not positive and finite");
    if (!std::isfinite(xoffset) || !std::isfinite(yoffset))
        throw Error("display_set_gui_maximize: offset (" + std::to_string(xoffset) + ", " + std::to_string(yoffset) +
                    ") is not finite");
    auto& gui = detail::game_state().gui;
    gui.maximized = true;
    gui.xscale = xscale;
    gui.yscale = yscale;
    gui.xoffset = xoffset;
    gui.yoffset = yoffset;
}

double display_get_gui_width() { return detail::gui_mapping().width; }
double display_get_gui_height() { return detail::gui_mapping().height; }

namespace detail {

GuiMapping gui_mapping() {
    const GuiState& gui = game_state().gui;
    const double window_width = window_get_width(), window_height = window_get_height();
    GuiMapping m;
    if (gui.maximized) {
        m.xscale = gui.xscale;
        m.yscale = gui.yscale;
        m.xoffset = gui.xoffset;
        m.yoffset = gui.yoffset;
        m.width = window_width / gui.xscale;
        m.height = window_height / gui.yscale;
        return m;
    }
    m.width = window_width;
    m.height = window_height;
    // A 640 by 360 surface in a 1280 by 720 window gives a 640 by 360 layer at scale 2. If a size
    // is zero, the window's size and scale 1 stay, which avoids a division by zero or a zero
    // scale.
    if (gpu_is_started() && application_surface_is_enabled()) {
        const Surface surface = application_surface();
        const double w = surface_exists(surface) ? surface_get_width(surface) : 0.0;
        const double h = surface_exists(surface) ? surface_get_height(surface) : 0.0;
        if (w > 0.0 && h > 0.0 && window_width > 0.0 && window_height > 0.0) {
            m.width = w;
            m.height = h;
            m.xscale = window_width / w;
            m.yscale = window_height / h;
        }
    }
    return m;
}

GuiScope::GuiScope(View view) {
    // Returning here leaves active_ false, so the destructor restores nothing; matrices are read
    // and set only past this point.
    if (!gpu_is_started() || window_get_width() <= 0 || window_get_height() <= 0)
        return;
    const int types[3] = {matrix_view, matrix_projection, matrix_world};
    for (int i = 0; i < 3; ++i) {
        const std::vector<double> m = matrix_get(types[i]);
        for (int k = 0; k < 16; ++k) saved_[i][k] = m[static_cast<std::size_t>(k)];
    }
    active_ = true;
    // The default mapping will do for the window view, since apply_mapping takes the size from its
    // other arguments.
    apply_mapping(view == View::Window ? GuiMapping{} : gui_mapping(), window_get_width(), window_get_height());
}

GuiScope::~GuiScope() {
    if (!active_)
        return;
    const int types[3] = {matrix_view, matrix_projection, matrix_world};
    for (int i = 0; i < 3; ++i) matrix_set(types[i], saved_[i]);
}

void apply_window_view() {
    GuiMapping identity;
    apply_mapping(identity, window_get_width(), window_get_height());
}

} // namespace detail

} // namespace gm
