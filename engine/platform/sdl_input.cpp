/*
 * Turns SDL's queued events into the engine's own input events and hands them to
 * apply_system_event together with the platform state. The drain loop runs until SDL's queue is
 * empty, translating key and button numbers through the two mapping functions on the way. Those
 * keep no state and answer 0 or mb_none for what they don't know; such events are still passed on.
 */
#include "engine/platform/sdl_input.hpp"

#include <SDL.h>

#include "engine/platform/input_events.hpp"

namespace gm::detail {

int vk_from_sdl_keycode(std::int32_t keycode) {
    // SDL numbers letters and digits in unbroken runs, so an offset is enough: SDLK_c is 2 past
    // SDLK_a and gives 'A' + 2, 'C'.
    if (keycode >= SDLK_a && keycode <= SDLK_z)
        return 'A' + (keycode - SDLK_a);
    if (keycode >= SDLK_0 && keycode <= SDLK_9)
        return '0' + (keycode - SDLK_0);
    // SDLK_F5 gives vk_f1 + 4. F13 and above lie outside this run and end up as 0.
    if (keycode >= SDLK_F1 && keycode <= SDLK_F12)
        return vk_f1 + (keycode - SDLK_F1);
    // SDL numbers the keypad 1 to 9 and then 0
    if (keycode >= SDLK_KP_1 && keycode <= SDLK_KP_9)
        return vk_numpad0 + 1 + (keycode - SDLK_KP_1);
    switch (keycode) {
    case SDLK_BACKSPACE: return vk_backspace;
    case SDLK_TAB: return vk_tab;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return vk_enter;
    case SDLK_PAUSE: return vk_pause;
    case SDLK_ESCAPE: return vk_escape;
    case SDLK_SPACE: return vk_space;
    case SDLK_PAGEUP: return vk_pageup;
    case SDLK_PAGEDOWN: return vk_pagedown;
    case SDLK_END: return vk_end;
    case SDLK_HOME: return vk_home;
    case SDLK_LEFT: return vk_left;
    case SDLK_UP: return vk_up;
    case SDLK_RIGHT: return vk_right;
    case SDLK_DOWN: return vk_down;
    case SDLK_PRINTSCREEN: return vk_printscreen;
    case SDLK_INSERT: return vk_insert;
    case SDLK_DELETE: return vk_delete;
    case SDLK_KP_0: return vk_numpad0;
    case SDLK_KP_MULTIPLY: return vk_multiply;
    case SDLK_KP_PLUS: return vk_add;
    case SDLK_KP_MINUS: return vk_subtract;
    case SDLK_KP_PERIOD: return vk_decimal;
    case SDLK_KP_DIVIDE: return vk_divide;
    case SDLK_LSHIFT: return vk_lshift;
    case SDLK_RSHIFT: return vk_rshift;
    case SDLK_LCTRL: return vk_lcontrol;
    case SDLK_RCTRL: return vk_rcontrol;
    case SDLK_LALT: return vk_lalt;
    case SDLK_RALT: return vk_ralt;
    default: return 0;
    }
}

int mb_from_sdl_button(int button) {
    switch (button) {
    case SDL_BUTTON_LEFT: return mb_left;
    case SDL_BUTTON_MIDDLE: return mb_middle;
    case SDL_BUTTON_RIGHT: return mb_right;
    case SDL_BUTTON_X1: return mb_side1;
    case SDL_BUTTON_X2: return mb_side2;
    default: return mb_none;
    }
}

void drain_sdl_events(PlatformState& state) {
    using Kind = InputEvent::Kind;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
        case SDL_QUIT: apply_system_event(state, {Kind::quit}); break;
        // SDL sends the size change for resizes by the user and by the program alike, with the new
        // width and height in data1 and data2.
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
                apply_system_event(state, {Kind::resize, 0, double(e.window.data1), double(e.window.data2)});
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            // a held key's auto-repeat is not a new press
            if (!e.key.repeat)
                apply_system_event(state, {e.type == SDL_KEYDOWN ? Kind::key_down : Kind::key_up,
                                           vk_from_sdl_keycode(e.key.keysym.sym)});
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            apply_system_event(state, {e.type == SDL_MOUSEBUTTONDOWN ? Kind::button_down : Kind::button_up,
                                       mb_from_sdl_button(e.button.button)});
            break;
        case SDL_MOUSEMOTION:
            apply_system_event(state, {Kind::mouse_move, 0, double(e.motion.x), double(e.motion.y)});
            break;
        case SDL_MOUSEWHEEL: {
            // A flipped wheel reports its steps with the sign reversed, so they are turned back: y
            // = -1 becomes 1. A purely sideways scroll has y = 0 and arrives as 0 steps.
            const int steps = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
            apply_system_event(state, {Kind::wheel, steps});
            break;
        }
        default: break;
        }
    }
}

} // namespace gm::detail
