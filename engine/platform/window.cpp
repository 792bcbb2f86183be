/*
 * Opens, resizes, shows and closes the process's single SDL window with its OpenGL context, on a
 * real display or hidden on the offscreen driver. The caller's flag and the environment are judged
 * first, then SDL's video is started on the display, and a refusal there falls back to offscreen.
 * The results live in the shared platform state and are written only once both window and context
 * exist, so a non-null window means a complete one. Swapping, resizing and making the context
 * current throw without it, while closing and the size queries do not.
 */
#include "engine/platform/window.hpp"

#include <cmath>
#include <cstdlib>

#include <SDL.h>

#include "engine/core/debug.hpp"
#include "engine/core/error.hpp"
#include "engine/platform/cursor.hpp"
#include "engine/platform/input_events.hpp"
#include "engine/platform/platform_state.hpp"
#include "engine/platform/power.hpp"

namespace gm {
namespace {

// An empty variable counts the same as a missing one.
bool is_set(const char* value) { return value && *value; }

// The displays set, as their variables name them, and the SDL drivers that
// show windows on them, in SDL's own order. Only these are tried for a
// window: left to itself, SDL falls back to a driver that shows nothing.
struct Displays {
    std::string names;
    std::string drivers;
};

Displays displays_set(const char* display, const char* wayland_display) {
    // With ":0" and "wayland-0" the names read ":0 and wayland-0", and SDL tries x11 before
    // wayland.
    if (is_set(display) && is_set(wayland_display))
        return {std::string(display) + " and " + wayland_display, "x11,wayland"};
    if (is_set(wayland_display))
        return {wayland_display, "wayland"};
    // The callers get here with at least one display set, because headless_choice has already
    // answered "no display" otherwise.
    return {is_set(display) ? display : "", "x11"};
}

Displays displays_of_the_environment() { return displays_set(std::getenv("DISPLAY"), std::getenv("WAYLAND_DISPLAY")); }

// Starts SDL's video on the displays set, and on nothing else; "" when it
// started, else the fault, naming the displays and SDL's reason.
std::string start_display_video() {
    const Displays displays = displays_of_the_environment();
    SDL_SetHint(SDL_HINT_VIDEODRIVER, displays.drivers.c_str());
    // A success leaves the video subsystem started, so the caller owes a matching
    // SDL_QuitSubSystem. The hint has to be set before this, as SDL picks its driver during the
    // start.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0)
        return {};
    return "display " + displays.names + " cannot be opened (SDL: " + SDL_GetError() + ")";
}

std::string size_text(int width, int height) { return std::to_string(width) + "x" + std::to_string(height); }

// `caller` begins the message, so the error names the public function that was called without a
// window.
detail::PlatformState& state_with_window(const char* caller) {
    auto& state = detail::platform_state();
    if (!state.window)
        throw Error(std::string(caller) + ": no window is open");
    return state;
}

} // namespace

namespace detail {

std::string headless_choice(bool forced, const char* qirno_headless, const char* display, const char* wayland_display) {
    if (forced)
        return "headless was asked for";
    // before QIRNO_HEADLESS, which scripts set when there is no display
    if (!is_set(display) && !is_set(wayland_display))
        return "no display";
    // Only the exact text "1" counts; "0" or "true" leave the display to be tried.
    if (qirno_headless && std::string(qirno_headless) == "1")
        return "QIRNO_HEADLESS=1";
    return {};
}

bool wants_headless(bool forced, const char* qirno_headless, const char* display, const char* wayland_display) {
    return !headless_choice(forced, qirno_headless, display, wayland_display).empty();
}

} // namespace detail

std::string platform_headless_reason(bool forced) {
    std::string reason = detail::headless_choice(forced, std::getenv("QIRNO_HEADLESS"), std::getenv("DISPLAY"),
                                                 std::getenv("WAYLAND_DISPLAY"));
    // an open window holds the video already, on the driver it chose
    if (!reason.empty() || SDL_WasInit(SDL_INIT_VIDEO) != 0)
        return reason;
    // This start is only a trial. On success it is undone at once, so that SDL's count of video
    // starts is back where it was and a later platform_window_open does its own.
    reason = start_display_video();
    if (reason.empty())
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return reason;
}

bool platform_wants_headless(bool forced) { return !platform_headless_reason(forced).empty(); }

void platform_window_open(const WindowConfig& config, const char* caller) {
    auto& state = detail::platform_state();
    const std::string prefix = std::string(caller) + ": ";
    // Both refusals come before any SDL call, so throwing here leaves nothing to undo.
    if (state.window)
        throw Error(prefix + "a window is already open (one per process)");
    if (config.width <= 0 || config.height <= 0)
        throw Error(prefix + "window size " + size_text(config.width, config.height) + " is not positive");
    bool headless = detail::wants_headless(config.headless, std::getenv("QIRNO_HEADLESS"), std::getenv("DISPLAY"),
                                           std::getenv("WAYLAND_DISPLAY"));
    if (!headless) {
        // a window that cannot be shown is not played into: the run goes on
        // as it does without a display
        if (const std::string refused = start_display_video(); !refused.empty()) {
            show_debug_message(prefix + refused + ": running headless");
            headless = true;
        }
    }
    if (headless) {
        // After a refused display the hint still names the x11 or wayland drivers, so it must be
        // replaced before this second start.
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
            throw Error(prefix + "SDL video failed: " + SDL_GetError());
    }
    // SDL reads these attributes when it creates the window and the context, so they have to be
    // set before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 4);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 5);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    const Uint32 flags = SDL_WINDOW_OPENGL | (headless ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN);
    SDL_Window* window = SDL_CreateWindow(config.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                          config.width, config.height, flags);
    if (!window) {
        // Copied before the clean-up, whose own SDL calls could replace the error text.
        const std::string why = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        throw Error(prefix + "no window: " + why);
    }
    // the version the driver really gave is checked by the GL device
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (!context) {
        // As above, the reason is saved first; then the window goes before the video subsystem it
        // belongs to.
        const std::string why = SDL_GetError();
        SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        throw Error(prefix + "no OpenGL 4.5 core context: " + why);
    }
    // a hidden window has no display to wait for
    SDL_GL_SetSwapInterval(headless ? 0 : 1);
    // From here on the window counts as open. Nothing was stored earlier, so a failure above
    // leaves the state as it was.
    state.window = window;
    state.gl_context = context;
    state.headless = headless;
    state.width = config.width;
    state.height = config.height;
    detail::apply_cursor(state);
    // video start-up keeps the screen awake by itself
    os_powersave_enable(state.powersave);
}

namespace detail {

// The early return makes a repeated close harmless and keeps SDL_QuitSubSystem matched to the one
// start that platform_window_open left running.
void close_window(PlatformState& state) {
    if (!state.window)
        return;
    // Taken down in reverse order of set-up: the cursor while the window still exists, then the
    // context, the window and the video.
    release_cursor(state);
    SDL_GL_DeleteContext(state.gl_context);
    SDL_DestroyWindow(state.window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    state.window = nullptr;
    state.gl_context = nullptr;
    state.headless = false;
    state.width = 0;
    state.height = 0;
}

} // namespace detail

void platform_window_close() { detail::close_window(detail::platform_state()); }

bool platform_window_is_open() { return detail::platform_state().window != nullptr; }
bool platform_is_headless() { return detail::platform_state().headless; }

int platform_window_width() { return detail::platform_state().width; }
int platform_window_height() { return detail::platform_state().height; }

void platform_window_set_size(int width, int height) {
    auto& state = state_with_window("platform_window_set_size");
    if (width <= 0 || height <= 0)
        throw Error("platform_window_set_size: size " + size_text(width, height) + " is not positive");
    SDL_SetWindowSize(state.window, width, height);
    // Stored here without waiting for SDL's resize event to be drained, so the size queries agree
    // with the request straight away.
    state.width = width;
    state.height = height;
}

void platform_window_swap() {
    auto& state = state_with_window("platform_window_swap");
    if (!state.headless)
        SDL_GL_SwapWindow(state.window);
}

void platform_gl_make_current() {
    auto& state = state_with_window("platform_gl_make_current");
    if (SDL_GL_MakeCurrent(state.window, state.gl_context) != 0)
        throw Error(std::string("platform_gl_make_current: ") + SDL_GetError());
}

void platform_window_mouse_set(double x, double y) {
    if (!std::isfinite(x) || !std::isfinite(y))
        throw Error("platform_window_mouse_set: position (" + std::to_string(x) + ", " + std::to_string(y) +
                    ") is not finite");
    auto& state = detail::platform_state();
    // Holding the position to its limit also keeps the int casts below defined: 2^24 fits an int,
    // while a value such as 1e12 would not. The check for finite values comes first for the same
    // reason.
    state.mouse_x = detail::mouse_position_held(x);
    state.mouse_y = detail::mouse_position_held(y);
    if (state.window && !state.headless)
        SDL_WarpMouseInWindow(state.window, static_cast<int>(state.mouse_x), static_cast<int>(state.mouse_y));
}

} // namespace gm
