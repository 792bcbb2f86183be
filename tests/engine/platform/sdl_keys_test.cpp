/*
 * Checks the two lookups that turn SDL's keycodes and mouse button numbers into the engine's own
 * codes. Both are plain functions called directly, so no window, event queue or reset is needed.
 * Codes with no counterpart map to the engine's code for none.
 */
#include "engine/platform/sdl_input.hpp"

#include <gtest/gtest.h>

#include <SDL2/SDL_keycode.h>
#include <SDL2/SDL_mouse.h>

#include <vector>

namespace {

TEST(PlatformSdlKeys, KeycodesMapToTheEngineVirtualKeys) {
    struct Case {
        const char* label;
        SDL_Keycode sdl;
        int vk;
    };
    // The ends of each run are listed, since a wrong offset shows there: F1 is 112, so F12 is 112
    // + 11 = 123. Letters must change case, because SDL's code for the a key is 97, which is
    // keypad 1 in the engine. Keypad 0 has its own case because SDL orders it after keypad 9. Both
    // enter keys share code 13.
    const std::vector<Case> cases = {
        {"letter a as upper case", SDLK_a, 'A'},
        {"letter z as upper case", SDLK_z, 'Z'},
        {"digit 0", SDLK_0, '0'},
        {"digit 9", SDLK_9, '9'},
        {"left", SDLK_LEFT, 37},
        {"up", SDLK_UP, 38},
        {"right", SDLK_RIGHT, 39},
        {"down", SDLK_DOWN, 40},
        {"enter", SDLK_RETURN, 13},
        {"keypad enter", SDLK_KP_ENTER, 13},
        {"escape", SDLK_ESCAPE, 27},
        {"space", SDLK_SPACE, 32},
        {"backspace", SDLK_BACKSPACE, 8},
        {"tab", SDLK_TAB, 9},
        {"delete", SDLK_DELETE, 46},
        {"page up", SDLK_PAGEUP, 33},
        {"home", SDLK_HOME, 36},
        {"f1", SDLK_F1, 112},
        {"f12", SDLK_F12, 123},
        {"keypad 0", SDLK_KP_0, 96},
        {"keypad 1", SDLK_KP_1, 97},
        {"keypad 9", SDLK_KP_9, 105},
        {"keypad plus", SDLK_KP_PLUS, 107},
        {"keypad divide", SDLK_KP_DIVIDE, 111},
        {"left shift", SDLK_LSHIFT, 160},
        {"right shift", SDLK_RSHIFT, 161},
        {"left control", SDLK_LCTRL, 162},
        {"right alt", SDLK_RALT, 165},
        {"no engine code", SDLK_CAPSLOCK, 0},
        {"unknown", SDLK_UNKNOWN, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(gm::detail::vk_from_sdl_keycode(c.sdl), c.vk);
    }
}

TEST(PlatformSdlKeys, ButtonsMapToTheEngineMouseButtons) {
    struct Case {
        const char* label;
        int sdl;
        int mb;
    };
    // Engine buttons are compared by name, so the test does not depend on their numbers. The value
    // 9 lies past SDL's five named buttons.
    const std::vector<Case> cases = {
        {"left", SDL_BUTTON_LEFT, gm::mb_left},       {"right", SDL_BUTTON_RIGHT, gm::mb_right},
        {"middle", SDL_BUTTON_MIDDLE, gm::mb_middle}, {"side 1", SDL_BUTTON_X1, gm::mb_side1},
        {"side 2", SDL_BUTTON_X2, gm::mb_side2},      {"unknown", 9, gm::mb_none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(gm::detail::mb_from_sdl_button(c.sdl), c.mb);
    }
}

} // namespace
