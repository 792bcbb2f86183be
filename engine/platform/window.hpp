#pragma once

#include <string>

namespace gm {

struct WindowConfig {
    int width = 1280; // drawing area in pixels
    int height = 720;
    std::string title = "qirno";
    // Forces the offscreen driver even when a display is there. It is also
    // chosen when QIRNO_HEADLESS=1, when no display is set, or when the
    // display set cannot be opened.
    bool headless = false;
};

// Why a window would open headless, or "" when it would open on the display:
// "headless was asked for" (forced), "no display" (neither DISPLAY nor
// WAYLAND_DISPLAY set to a non-empty value), "QIRNO_HEADLESS=1", or, when
// the display set cannot be opened, the display's name and SDL's reason
// ("display :77 cannot be opened (SDL: x11 not available)"). The display is
// tried by starting SDL's video on it and stopping it again, unless a window
// is open.
std::string platform_headless_reason(bool forced);
// Whether a window would open headless: platform_headless_reason is not "".
bool platform_wants_headless(bool forced);

// Opens the one window of the process with a context made current on it,
// asking for OpenGL 4.5 core (the GL device checks what the driver gave). Headless, SDL's offscreen driver gives a
// hidden window with the same context on EGL and vsync is off; with a display, vsync is on. A display set that cannot
// be opened gives the headless window, and one debug line naming `caller`, the display and the reason. A gm::Error,
// whose message starts with `caller`, when a window is already open, the size is not positive, or SDL or the driver
// refuse (the message says which and why); nothing is left open then.
void platform_window_open(const WindowConfig& config, const char* caller = "platform_window_open");
// Destroys the context and the window. Harmless when none is open.
void platform_window_close();
bool platform_window_is_open();
// False when no window is open.
bool platform_is_headless();

// The drawing area in pixels; 0 when no window is open.
int platform_window_width();
int platform_window_height();
// Resizes the drawing area (pixels, both positive, else a gm::Error). The
// size reads back at once; a gm::Error when no window is open.
void platform_window_set_size(int width, int height);

// Shows the default framebuffer. Headless, nothing is shown and this does
// nothing. A gm::Error when no window is open.
void platform_window_swap();
// Makes the window's context current on this thread, which is all the GL
// loader needs. A gm::Error when no window is open or SDL refuses.
void platform_gl_make_current();

// Moves the mouse to (x, y) in window pixels, at once (not at the next
// pump). With a real window the pointer is warped there; headless, or with
// no window, only the position the platform reports changes. A coordinate
// past 2^24 pixels either way (detail::mouse_position_limit) is
// held to it; a non-finite one is a gm::Error.
void platform_window_mouse_set(double x, double y);

namespace detail {

// The headless choice from its inputs (each environment value may be null),
// before any display is tried: the reason, as platform_headless_reason
// words it, or "" when the display set is to be tried.
std::string headless_choice(bool forced, const char* qirno_headless, const char* display, const char* wayland_display);
bool wants_headless(bool forced, const char* qirno_headless, const char* display, const char* wayland_display);

} // namespace detail

} // namespace gm
