#pragma once

// The GUI layer: what Draw GUI draws in. Its pixels map onto the window's
// by a scale and an offset; game_frame makes that mapping the view and
// projection of the Draw GUI phase (with an identity world matrix) and puts
// the caller's matrices back after it.
//
// Until display_set_gui_maximize is called, the GUI layer has the size of
// the application surface (or of the window when the surface is disabled)
// and is stretched over the whole window, as the surface is.

namespace gm {

// GUI pixel (x, y) lands on window pixel (xoffset + x * xscale, yoffset +
// y * yscale), and the GUI layer follows the window's size: (1, 1, 0, 0)
// makes GUI pixels window pixels. A scale that is not positive and finite,
// or an offset that is not finite, is a gm::Error and changes nothing.
void display_set_gui_maximize(double xscale = 1.0, double yscale = 1.0, double xoffset = 0.0, double yoffset = 0.0);
// The GUI layer's size in GUI pixels; 0 while no window is open.
double display_get_gui_width();
double display_get_gui_height();

namespace detail {

// From GUI pixels to window pixels: window = offset + gui * scale.
struct GuiMapping {
    double width = 0.0; // of the GUI layer, in GUI pixels
    double height = 0.0;
    double xscale = 1.0;
    double yscale = 1.0;
    double xoffset = 0.0;
    double yoffset = 0.0;
};

GuiMapping gui_mapping();

// Makes the GUI mapping (or, with View::Window, the window's own pixels, as
// in Post Draw) the view and projection, with an identity world,
// while it lives, and the matrices before it current again after. Does
// nothing while the graphics layer is not started.
class GuiScope {
public:
    enum class View { GuiLayer, Window };
    explicit GuiScope(View view = View::GuiLayer);
    ~GuiScope();
    GuiScope(const GuiScope&) = delete;
    GuiScope& operator=(const GuiScope&) = delete;

private:
    bool active_ = false;
    double saved_[3][16] = {};
};

// Makes a 2D view of the window current: (0, 0) its top-left pixel, one
// unit a window pixel.
void apply_window_view();

} // namespace detail

} // namespace gm
