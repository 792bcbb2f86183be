/*
 * Turns input events into per-frame flags for keys, mouse buttons, wheel and size, plus the
 * pointer position and the quit request, and answers queries from them. The platform_inject_
 * functions check their argument and queue an event; nothing changes until the pump calls
 * begin_input_frame to end the last frame's edges, then applies events one by one. Injected and
 * system events pass through thin wrappers that differ only over pointer moves and meet in
 * apply_input_event. Queries read the same shared state and change nothing.
 */
#include "engine/platform/input.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/error.hpp"
#include "engine/platform/input_events.hpp"
#include "engine/platform/quit_signals.hpp"

namespace gm {
namespace {

// The tables are indexed by the code itself, so key slots 0 and 1 and button slot 0 are never set.
bool is_key(int key) { return key > vk_anykey && key < platform_key_count; }
bool is_button(int button) { return button >= mb_left && button < platform_mouse_button_count; }

// Null for a code outside the table, which flag reads as false.
const detail::ButtonState* key_state(int key) {
    return is_key(key) ? &detail::platform_state().keys[static_cast<std::size_t>(key)] : nullptr;
}

const detail::ButtonState* button_state(int button) {
    return is_button(button) ? &detail::platform_state().mouse_buttons[static_cast<std::size_t>(button)] : nullptr;
}

// One flag of a key or button; false for a code outside the tables.
bool flag(const detail::ButtonState* state, bool detail::ButtonState::*which) { return state && state->*which; }

void press(detail::ButtonState& button) {
    // down again before a latched release came: still the one press
    button.release_latched = false;
    if (button.held)
        return;
    // For a button held since an earlier pump, an up and a new down in one pump leave held,
    // pressed and released all true.
    button.held = true;
    button.pressed = true;
}

void release(detail::ButtonState& button) {
    if (!button.held)
        return;
    // pressed still set means the down came in this same pump, so only the latch is set. Example:
    // down and up in pump 1 leave held and pressed true; pump 2 starts by turning both off and
    // released on; pump 3 clears released.
    if (button.pressed) {
        button.release_latched = true;
        return;
    }
    button.held = false;
    button.released = true;
}

// The two-sided code a one-sided modifier also drives, with the other side;
// 0 for any other key.
struct ModifierPair {
    // 0 can serve as the no-pair mark because it is never a key of its own.
    int both;
    int other_side;
};

ModifierPair modifier_pair(int key) {
    switch (key) {
    case vk_lshift: return {vk_shift, vk_rshift};
    case vk_rshift: return {vk_shift, vk_lshift};
    case vk_lcontrol: return {vk_control, vk_rcontrol};
    case vk_rcontrol: return {vk_control, vk_lcontrol};
    case vk_lalt: return {vk_alt, vk_ralt};
    case vk_ralt: return {vk_alt, vk_lalt};
    default: return {0, 0};
    }
}

void apply_key(detail::PlatformState& state, int key, bool down) {
    if (!is_key(key))
        return;
    auto& keys = state.keys;
    down ? press(keys[static_cast<std::size_t>(key)]) : release(keys[static_cast<std::size_t>(key)]);
    const ModifierPair pair = modifier_pair(key);
    // An event for vk_shift itself moves neither side; the link runs from a side to the two-sided
    // code only.
    if (!pair.both)
        return;
    // The other side decides whether the two-sided code goes up. Example: with 160 and 161 held
    // from earlier pumps, up on 160 leaves 16 held because 161 is, and up on 161 then releases 16.
    if (down)
        press(keys[static_cast<std::size_t>(pair.both)]);
    else if (!keys[static_cast<std::size_t>(pair.other_side)].held)
        release(keys[static_cast<std::size_t>(pair.both)]);
}

void apply_button(detail::PlatformState& state, int button, bool down) {
    if (!is_button(button))
        return;
    auto& b = state.mouse_buttons[static_cast<std::size_t>(button)];
    down ? press(b) : release(b);
}

// The edges of the last pump are over; a tap held for that one frame goes up.
void begin_button_frame(detail::ButtonState& button) {
    button.pressed = false;
    // Read before the latch is cleared below; this also ends a released flag left from the last
    // pump.
    button.released = button.release_latched;
    if (button.release_latched)
        button.held = false;
    button.release_latched = false;
}

void inject(detail::InputEvent event) { detail::platform_state().injected.push_back(event); }

} // namespace

namespace detail {

// A NaN would pass through clamp unchanged, so the position must be a number; 20000000 becomes
// 16777216.
double mouse_position_held(double position) {
    return std::clamp(position, -mouse_position_limit, mouse_position_limit);
}

// Must run before the pump applies events, or it would wipe their edges.
void begin_input_frame(PlatformState& state) {
    for (auto& key : state.keys) begin_button_frame(key);
    for (auto& button : state.mouse_buttons) begin_button_frame(button);
    state.wheel_up = state.wheel_down = false;
    state.resized = false;
}

void apply_input_event(PlatformState& state, const InputEvent& event) {
    using Kind = InputEvent::Kind;
    switch (event.kind) {
    case Kind::key_down: apply_key(state, event.code, true); break;
    case Kind::key_up: apply_key(state, event.code, false); break;
    case Kind::button_down: apply_button(state, event.code, true); break;
    case Kind::button_up: apply_button(state, event.code, false); break;
    case Kind::mouse_move:
        state.mouse_x = mouse_position_held(event.x);
        state.mouse_y = mouse_position_held(event.y);
        break;
    case Kind::wheel:
        // Only the sign counts, so 3 steps read the same as 1; turns both ways in one pump set
        // both flags.
        if (event.code > 0)
            state.wheel_up = true;
        else if (event.code < 0)
            state.wheel_down = true;
        break;
    case Kind::resize: {
        const int width = static_cast<int>(event.x);
        const int height = static_cast<int>(event.y);
        // A report of the size already stored raises no flag.
        if (width != state.width || height != state.height) {
            state.width = width;
            state.height = height;
            state.resized = true;
        }
        break;
    }
    case Kind::quit: state.quit_requested = true; break;
    }
}

void apply_injected_event(PlatformState& state, const InputEvent& event) {
    if (event.kind == InputEvent::Kind::mouse_move)
        state.pointer_scripted = true;
    apply_input_event(state, event);
}

void apply_system_event(PlatformState& state, const InputEvent& event) {
    // A display reports its real pointer, which a script never moved: where
    // it stood when the window opened, and where each warp landed a frame
    // later. Applied after the script's move, either would undo it.
    if (event.kind == InputEvent::Kind::mouse_move && state.pointer_scripted)
        return;
    apply_input_event(state, event);
}

} // namespace detail

bool platform_key_held(int key) { return flag(key_state(key), &detail::ButtonState::held); }
bool platform_key_pressed(int key) { return flag(key_state(key), &detail::ButtonState::pressed); }
bool platform_key_released(int key) { return flag(key_state(key), &detail::ButtonState::released); }

bool platform_mouse_button_held(int button) { return flag(button_state(button), &detail::ButtonState::held); }
bool platform_mouse_button_pressed(int button) { return flag(button_state(button), &detail::ButtonState::pressed); }
bool platform_mouse_button_released(int button) { return flag(button_state(button), &detail::ButtonState::released); }

double platform_mouse_x() { return detail::platform_state().mouse_x; }
double platform_mouse_y() { return detail::platform_state().mouse_y; }
bool platform_mouse_wheel_up() { return detail::platform_state().wheel_up; }
bool platform_mouse_wheel_down() { return detail::platform_state().wheel_down; }

// The signal is asked for at the query itself, so it shows without waiting for a pump.
bool platform_quit_requested() { return detail::platform_state().quit_requested || detail::quit_signal_received(); }
bool platform_window_resized() { return detail::platform_state().resized; }

void platform_inject_key(int key, bool down) {
    // Refused here, at the caller, because apply_key would silently drop a bad code at the next
    // pump.
    if (!is_key(key))
        throw Error("platform_inject_key: key code " + std::to_string(key) + " is not a key (2 to 255)");
    using Kind = detail::InputEvent::Kind;
    inject({down ? Kind::key_down : Kind::key_up, key});
}

void platform_inject_mouse_button(int button, bool down) {
    if (!is_button(button))
        throw Error("platform_inject_mouse_button: button " + std::to_string(button) +
                    " is not a mouse button (1 to 5)");
    using Kind = detail::InputEvent::Kind;
    inject({down ? Kind::button_down : Kind::button_up, button});
}

void platform_inject_mouse_move(double x, double y) {
    // Checked before queueing, as clamping would turn an infinity into a plausible edge position.
    if (!std::isfinite(x) || !std::isfinite(y))
        throw Error("platform_inject_mouse_move: position (" + std::to_string(x) + ", " + std::to_string(y) +
                    ") is not finite");
    inject({detail::InputEvent::Kind::mouse_move, 0, x, y});
}

void platform_inject_mouse_wheel(int steps) {
    if (steps == 0)
        throw Error("platform_inject_mouse_wheel: 0 steps turn the wheel neither way");
    inject({detail::InputEvent::Kind::wheel, steps});
}

} // namespace gm
