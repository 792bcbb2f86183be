#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <vector>

#include "engine/platform/cursor.hpp"
#include "engine/platform/keys.hpp"

struct SDL_Window;

namespace gm::detail {

struct PlatformState;
// Destroys the state's window and context, if open, and marks it closed.
void close_window(PlatformState& state);

// One key or mouse button. A tap shorter than a frame (down and up within
// one pump) latches: the frame after that pump reads it held and pressed,
// and the release comes at the next pump, so a step that asks whether the
// button is held sees the click however slow the frames are.
struct ButtonState {
    bool held = false;
    bool pressed = false;         // went down during the last pump
    bool released = false;        // went up during the last pump (or the one before, for a latched tap)
    bool release_latched = false; // went up during the last pump after going down in it
};

// One change of input, from SDL or injected by a script. SDL events and
// injected ones are applied by the same code, so a script drives the state
// exactly as a player does.
struct InputEvent {
    enum class Kind { key_down, key_up, button_down, button_up, mouse_move, wheel, resize, quit };
    Kind kind = Kind::quit;
    int code = 0;   // key: vk code; button: mb code; wheel: steps, positive up
    double x = 0.0; // mouse_move: window pixels; resize: width in pixels
    double y = 0.0; // mouse_move: window pixels; resize: height in pixels
};

// Everything the platform layer keeps between calls: the window, the input
// of the current frame and the frame clock.
struct PlatformState {
    // open between platform_window_open and platform_window_close
    SDL_Window* window = nullptr;
    void* gl_context = nullptr; // the SDL_GLContext of the window
    bool headless = false;
    int width = 0; // drawing area in pixels, 0 when closed
    int height = 0;

    bool quit_requested = false; // stays set once the window was asked to close
    bool resized = false;        // the size changed during the last pump
    std::array<ButtonState, platform_key_count> keys{};
    std::array<ButtonState, platform_mouse_button_count> mouse_buttons{};
    double mouse_x = 0.0; // window pixels
    double mouse_y = 0.0;
    // Set by the first injected move: from then on the pointer is the
    // script's, and the display's own motion reports (the pointer where the
    // window opened, the arrival of a warp) no longer move it.
    bool pointer_scripted = false;
    bool wheel_up = false; // during the last pump
    bool wheel_down = false;
    std::vector<InputEvent> injected; // applied, in order, at the next pump
    int cursor = cr_default;          // a cr_ shape
    void* cursor_handle = nullptr;    // the SDL_Cursor shown, while a window is open
    bool powersave = true;            // the system may blank the screen

    std::int64_t fixed_step_us = 0; // 0: the frame clock follows real time
    std::int64_t frame_time_us = 0; // the clock at the last pump
    std::int64_t frame_delta_us = 0;
    std::chrono::steady_clock::time_point frame_real =
        std::chrono::steady_clock::now(); // of the last pump (or of the reset)

    PlatformState() = default;
    PlatformState(const PlatformState&) = delete;
    PlatformState& operator=(const PlatformState&) = delete;
    // For resets only: the window must be closed first, as it is not moved.
    PlatformState& operator=(PlatformState&&) = default;
    // Closes the window if it is still open (a process that never shut down).
    ~PlatformState() { close_window(*this); }
};

// The one platform state of the process, part of the engine state
// (engine/engine_state.cpp).
PlatformState& platform_state();
// Closes the window if one is open and puts every field back to its start
// value, with the clock starting again at 0.
void platform_reset();

} // namespace gm::detail
