#include "engine/core/error.hpp"
#include "engine/platform/events.hpp"
#include "engine/platform/input.hpp"
#include "engine/platform/platform_state.hpp"
#include "engine/platform/window.hpp"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <link.h>

#include <cstring>
#include <string>

namespace {

// Keeps the driver libraries loaded past the window's end. The driver
// unloads them when the context goes, and LeakSanitizer can then no longer
// name the module behind a driver leak, so the driver suppressions would
// not match.
void pin_driver_libraries() {
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void*) {
            const char* name = info->dlpi_name;
            if (name && (std::strstr(name, "mesa") || std::strstr(name, "gallium") || std::strstr(name, "dri") ||
                         std::strstr(name, "EGL") || std::strstr(name, "LLVM")))
                dlopen(name, RTLD_NOW | RTLD_NOLOAD);
            return 0;
        },
        nullptr);
}

gm::WindowConfig small_headless_window() {
    gm::WindowConfig config;
    config.width = 64;
    config.height = 48;
    config.title = "platform tests";
    config.headless = true;
    return config;
}

TEST(PlatformWindow, HeadlessWindowOpensOnceAndCloses) {
    gm::detail::platform_reset();
    gm::platform_window_open(small_headless_window());
    pin_driver_libraries();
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

    gm::platform_window_set_size(80, 60);
    EXPECT_EQ(gm::platform_window_width(), 80);
    EXPECT_EQ(gm::platform_window_height(), 60);
    EXPECT_THROW(gm::platform_window_set_size(80, 0), gm::Error);
    EXPECT_EQ(gm::platform_window_height(), 60);

    // the pump drains the window's own events and still applies the script's
    gm::platform_window_mouse_set(12, 34);
    gm::platform_inject_key('D', true);
    gm::platform_pump_events();
    gm::platform_window_swap();
    EXPECT_TRUE(gm::platform_key_pressed('D'));
    EXPECT_EQ(gm::platform_mouse_x(), 12.0); // headless: the position set
    EXPECT_EQ(gm::platform_mouse_y(), 34.0);
    EXPECT_FALSE(gm::platform_quit_requested());

    gm::platform_window_close();
    EXPECT_FALSE(gm::platform_window_is_open());
    EXPECT_FALSE(gm::platform_is_headless());
    EXPECT_EQ(gm::platform_window_width(), 0);
    EXPECT_THROW(gm::platform_window_swap(), gm::Error);
}

TEST(PlatformWindow, ResetClosesTheWindowAndAnotherCanOpen) {
    gm::detail::platform_reset();
    gm::platform_window_open(small_headless_window());
    pin_driver_libraries();
    gm::detail::platform_reset();
    EXPECT_FALSE(gm::platform_window_is_open());
    gm::platform_window_open(small_headless_window());
    EXPECT_TRUE(gm::platform_window_is_open());
    EXPECT_NO_THROW(gm::platform_gl_make_current());
    gm::detail::platform_reset();
}

} // namespace
