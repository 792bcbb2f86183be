#pragma once

#include <array>

namespace gm::detail {

// How Draw GUI maps GUI pixels onto the window, and the debug overlay.
struct GuiState {
    // Set by display_set_gui_maximize: GUI (x, y) is window (xoffset + x *
    // xscale, yoffset + y * yscale), the GUI layer as large as that leaves
    // the window. Otherwise the GUI layer is the application surface's size
    // stretched over the window, as the surface itself is.
    bool maximized = false;
    double xscale = 1.0;
    double yscale = 1.0;
    double xoffset = 0.0;
    double yoffset = 0.0;

    bool overlay = false; // show_debug_overlay
    // the last frames' lengths in microseconds, oldest first once full
    std::array<double, 60> frame_us{};
    int frame_next = 0;  // the slot the next frame goes in
    int frame_count = 0; // slots filled, up to the array's size
};

} // namespace gm::detail
