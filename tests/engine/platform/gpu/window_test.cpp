/*
 * Opens 64x48 headless windows and checks their life cycle, the translation of SDL events, who
 * owns the pointer, and the screen saver setting. SDL events go onto SDL's own queue, and the
 * platform's pump turns them into the state that the query functions read, so a test pushes, pumps
 * and then queries. The platform state is shared by the whole process and there is no fixture
 * here, so each test resets it at its start and end. A window must be closed or reset away before
 * the next one opens, because a second open throws.
 */
#include "engine/core/error.hpp"
#include "engine/platform/events.hpp"
#include "engine/platform/input.hpp"
#include "engine/platform/platform_state.hpp"
#include "engine/platform/power.hpp"
#include "engine/platform/window.hpp"

#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include "support/driver_pin.hpp"

#include <string>

namespace {

// Setting headless in the config keeps the tests independent of a display on the machine. Title
// and size are set too, so that the size checks do not rest on the defaults.
gm::WindowConfig small_headless_window() {
    gm::WindowConfig config;
    config.width = 64;
    config.height = 48;
    config.title = "platform tests";
    config.headless = true;
    return config;
}

TEST(PlatformWindow, HeadlessWindowOpensOnceClosesAndReopens) {
    gm::detail::platform_reset();
    gm::platform_window_open(small_headless_window());
    qirno_test::pin_driver_libraries();
    ASSERT_TRUE(gm::platform_window_is_open());
    EXPECT_TRUE(gm::platform_is_headless());
    EXPECT_EQ(gm::platform_window_width(), 64);
    EXPECT_EQ(gm::platform_window_height(), 48);
    EXPECT_NO_THROW(gm::platform_gl_make_current());

    try {
        gm::platform_window_open(small_headless_window());
        ADD_FAILURE() << "a second window opened";
    } catch (const gm::Error& e) {
        EXPECT_NE(std::string(e.what()).find("already open"), std::string::npos) << e.what();
    }

    // The size changes at once, without a pump. A size with a zero side throws and leaves the old
    // one whole, so the height still reads 60 after the failed call.
    gm::platform_window_set_size(80, 60);
    EXPECT_EQ(gm::platform_window_width(), 80);
    EXPECT_EQ(gm::platform_window_height(), 60);
    EXPECT_THROW(gm::platform_window_set_size(80, 0), gm::Error);
    EXPECT_EQ(gm::platform_window_height(), 60);

    // Set before the pump and the swap to show that neither moves the pointer nor brings back the
    // opening size of 64x48.
    gm::platform_window_mouse_set(12, 34);
    gm::platform_pump_events();
    gm::platform_window_swap();
    EXPECT_FALSE(gm::platform_window_resized()); // the program's own resize is no event
    EXPECT_EQ(gm::platform_window_width(), 80);
    EXPECT_EQ(gm::platform_mouse_x(), 12.0); // headless: the position set
    EXPECT_EQ(gm::platform_mouse_y(), 34.0);
    EXPECT_FALSE(gm::platform_quit_requested());

    // Closing clears what the window reported instead of leaving its last values: the headless
    // answer turns false, the width drops from 80 to 0, and a swap throws.
    gm::platform_window_close();
    EXPECT_FALSE(gm::platform_window_is_open());
    EXPECT_FALSE(gm::platform_is_headless());
    EXPECT_EQ(gm::platform_window_width(), 0);
    EXPECT_THROW(gm::platform_window_swap(), gm::Error);

    // one window at a time, not one per run
    gm::platform_window_open(small_headless_window());
    EXPECT_NO_THROW(gm::platform_gl_make_current());
    // A reset with a window still open closes it, which the other tests rely on for their cleanup.
    gm::detail::platform_reset();
    EXPECT_FALSE(gm::platform_window_is_open());
}

// The event is zeroed first, so fields not set here, such as the window id and the modifiers, hold
// zero. A nonzero repeat marks the auto-repeat of a key already down.
SDL_Event key_event(Uint32 type, SDL_Keycode key, Uint8 repeat = 0) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = key;
    e.key.repeat = repeat;
    return e;
}

// SDL_PushEvent copies the event and returns 1 on success, 0 when a filter drops it and a negative
// value on error, so a dropped event fails too. The assertion leaves only this helper; the calling
// test runs on.
void push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }

TEST(PlatformWindow, SdlEventsDriveTheSameStateAsScriptedOnes) {
    gm::detail::platform_reset();
    gm::platform_window_open(small_headless_window());
    qirno_test::pin_driver_libraries();

    // Nothing is pumped until five different events are queued, so the checks below also show that
    // one pump handles them together.
    push(key_event(SDL_KEYDOWN, SDLK_a));
    SDL_Event button{};
    button.type = SDL_MOUSEBUTTONDOWN;
    button.button.button = SDL_BUTTON_RIGHT;
    push(button);
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.x = 5;
    motion.motion.y = 6;
    push(motion);
    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.y = -1;
    // SDL reports a flipped wheel with its sign reversed, so y = -1 here counts as +1, one step
    // up. Ignoring the direction would set the wheel-down flag instead.
    wheel.wheel.direction = SDL_MOUSEWHEEL_FLIPPED; // a natural-scrolling pad: this is up
    push(wheel);
    SDL_Event resize{};
    resize.type = SDL_WINDOWEVENT;
    resize.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
    resize.window.data1 = 100;
    resize.window.data2 = 90;
    push(resize);
    gm::platform_pump_events();
    // SDL's keycode for the letter is lower case, while the engine asks for it by its upper-case
    // character.
    EXPECT_TRUE(gm::platform_key_pressed('A'));
    EXPECT_TRUE(gm::platform_mouse_button_pressed(gm::mb_right));
    EXPECT_EQ(gm::platform_mouse_x(), 5.0);
    EXPECT_EQ(gm::platform_mouse_y(), 6.0);
    EXPECT_TRUE(gm::platform_mouse_wheel_up());
    EXPECT_FALSE(gm::platform_mouse_wheel_down());
    EXPECT_TRUE(gm::platform_window_resized());
    EXPECT_EQ(gm::platform_window_width(), 100);
    EXPECT_EQ(gm::platform_window_height(), 90);
    EXPECT_FALSE(gm::platform_quit_requested());

    // auto-repeat is no new press; the release comes through
    push(key_event(SDL_KEYDOWN, SDLK_a, 1));
    push(key_event(SDL_KEYUP, SDLK_a));
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    push(quit);
    gm::platform_pump_events();
    EXPECT_FALSE(gm::platform_key_pressed('A'));
    EXPECT_TRUE(gm::platform_key_released('A'));
    // No button-up event was pushed, so the button pressed in the first pump is still held in the
    // second. The resize flag, by contrast, lasted one pump.
    EXPECT_TRUE(gm::platform_mouse_button_held(gm::mb_right));
    EXPECT_FALSE(gm::platform_window_resized());
    EXPECT_TRUE(gm::platform_quit_requested());
    gm::detail::platform_reset();
}

SDL_Event motion_to(int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    return e;
}

// Mouse look moves the pointer by script and warps it back to its lock
// point; a display then reports its real pointer, which never followed the
// script, in the same pump as the script's next move.
TEST(PlatformWindow, ScriptedPointerIsNotUndoneByTheDisplaysOwnPointer) {
    gm::detail::platform_reset();
    gm::platform_window_open(small_headless_window());
    qirno_test::pin_driver_libraries();
    // Before any scripted move, the system's motion events do set the pointer.
    push(motion_to(5, 6));
    gm::platform_pump_events();
    EXPECT_EQ(gm::platform_mouse_x(), 5.0) << "a player's pointer follows the system";

    // An injected move and a system motion meet in one pump. The injected x of 189 wins over 160,
    // although the system's event is handled in the same pump.
    gm::platform_inject_mouse_move(189, 90);
    push(motion_to(160, 90));
    gm::platform_pump_events();
    EXPECT_EQ(gm::platform_mouse_x(), 189.0);
    EXPECT_EQ(gm::platform_mouse_y(), 90.0);

    // This pump has no injected move, only a system motion to (300, 10). The pointer still stays
    // at (160, 90), so the script's hold lasts beyond the pump in which it moved the pointer.
    gm::platform_window_mouse_set(160, 90);
    push(motion_to(300, 10));
    SDL_Event button{};
    button.type = SDL_MOUSEBUTTONDOWN;
    button.button.button = SDL_BUTTON_LEFT;
    push(button);
    gm::platform_pump_events();
    EXPECT_EQ(gm::platform_mouse_x(), 160.0) << "the warp holds in the frames after it";
    EXPECT_EQ(gm::platform_mouse_y(), 90.0);
    EXPECT_TRUE(gm::platform_mouse_button_pressed(gm::mb_left)) << "only the pointer is the script's";

    // a reset gives the pointer back to the system
    gm::detail::platform_reset();
    gm::platform_window_open(small_headless_window());
    push(motion_to(7, 8));
    gm::platform_pump_events();
    EXPECT_EQ(gm::platform_mouse_x(), 7.0);
    gm::detail::platform_reset();
}

// The setting holds across a window's opening, which by itself would keep
// the screen awake, and follows later calls while the window is open.
TEST(PlatformWindow, PowersaveSettingReachesTheDisplayWhenAWindowOpens) {
    gm::detail::platform_reset();
    // A reset puts the setting back to enabled, so the next test is not affected by the false set
    // below.
    EXPECT_TRUE(gm::os_powersave_is_enabled());
    gm::platform_window_open(small_headless_window());
    qirno_test::pin_driver_libraries();
    EXPECT_TRUE(SDL_IsScreenSaverEnabled());
    gm::os_powersave_enable(false);
    EXPECT_FALSE(SDL_IsScreenSaverEnabled());
    // Closed without a reset on purpose: a reset would also restore the setting, and the reopened
    // window could not show that it was kept.
    gm::platform_window_close();

    gm::platform_window_open(small_headless_window());
    qirno_test::pin_driver_libraries();
    EXPECT_FALSE(gm::os_powersave_is_enabled());
    EXPECT_FALSE(SDL_IsScreenSaverEnabled());
    gm::os_powersave_enable(true);
    EXPECT_TRUE(SDL_IsScreenSaverEnabled());
    gm::detail::platform_reset();
}

} // namespace
