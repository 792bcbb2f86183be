#pragma once

// The keyboard and mouse as of the last platform_pump_events. Keys use the
// engine's virtual-key codes and buttons its mb_ codes (keys.hpp). A query
// outside the valid range (keys 2 to 255, buttons mb_left to mb_side2)
// answers false: such a key is never down.

namespace gm {

bool platform_key_held(int key);
// Went down / up during the last pump; both are set after a tap within one
// frame.
bool platform_key_pressed(int key);
bool platform_key_released(int key);

bool platform_mouse_button_held(int button);
bool platform_mouse_button_pressed(int button);
bool platform_mouse_button_released(int button);

// The mouse in window pixels (may lie outside the window, at most 2^24
// pixels from its corner either way): the last
// position SDL reported by the last pump, injected, or set by
// platform_window_mouse_set. Headless, only the last two move it; once a
// move has been injected, SDL's reports no longer do either (the script
// holds the pointer until the platform is reset), so a script plays the
// same in a window as headless.
double platform_mouse_x();
double platform_mouse_y();
// The wheel turned up (away from the user) / down during the last pump.
bool platform_mouse_wheel_up();
bool platform_mouse_wheel_down();

// The window was asked to close, or a quit signal came
// (engine/platform/quit_signals.hpp), even in the middle of a frame; stays
// true until the platform is reset.
bool platform_quit_requested();
// The window's size changed during the last pump (not by
// platform_window_set_size, whose size reads back at once).
bool platform_window_resized();

// Scripted input: each call queues one event that the next
// platform_pump_events applies, in call order, to the same state SDL events
// change. None needs a window. A key outside 2 to 255, a button outside
// mb_left to mb_side2, a non-finite position or a wheel of 0 steps is a
// gm::Error naming the value.
void platform_inject_key(int key, bool down);
void platform_inject_mouse_button(int button, bool down);
// To (x, y) in window pixels; a coordinate past the limit above is held to it.
void platform_inject_mouse_move(double x, double y);
// Positive steps turn the wheel up, negative down.
void platform_inject_mouse_wheel(int steps);

} // namespace gm
