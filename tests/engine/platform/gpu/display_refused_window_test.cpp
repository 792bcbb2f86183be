// A window asked for on a display that cannot be opened opens headless,
// drawn and read back as any headless window, and says so in one line.
#include "engine/platform/platform_state.hpp"
#include "engine/platform/window.hpp"

#include <gtest/gtest.h>

#include "support/debug_capture.hpp"
#include "support/display_env.hpp"
#include "support/driver_pin.hpp"

#include <string>

namespace {

TEST(PlatformWindowDisplayRefused, OpensHeadlessWithOneLineNamingTheDisplay) {
    const std::string refused = qirno_test::refused_x11_display();
    // With the headless flag and the Wayland display cleared, the refused X11 display is the one
    // thing left that can make the window headless.
    const qirno_test::ScopedEnv flag("QIRNO_HEADLESS", nullptr);
    const qirno_test::ScopedEnv x11("DISPLAY", refused.c_str());
    const qirno_test::ScopedEnv wayland("WAYLAND_DISPLAY", nullptr);
    // The reset comes after the environment is set, so the open below starts from fresh state
    // under these variables.
    gm::detail::platform_reset();
    gm::WindowConfig config;
    config.width = 64;
    config.height = 48;
    config.title = "platform tests";
    // Capture starts before the open, because the line under test is written during it.
    const qirno_test::DebugCapture capture;
    gm::platform_window_open(config, "gpu_startup");
    qirno_test::pin_driver_libraries();
    ASSERT_TRUE(gm::platform_window_is_open());
    EXPECT_TRUE(gm::platform_is_headless());
    EXPECT_NO_THROW(gm::platform_gl_make_current());
    EXPECT_NO_THROW(gm::platform_window_swap());
    // An assertion that stops the test here, since the next statement reads the first line.
    ASSERT_EQ(capture.lines().size(), 1u);
    const std::string& line = capture.lines()[0];
    const std::string start = "gpu_startup: display " + refused + " cannot be opened (SDL: ";
    const std::string end = "): running headless";
    EXPECT_EQ(line.rfind(start, 0), 0u) << line;
    // The line must be longer than both fixed parts together, so some reason from SDL has to stand
    // between them. Its wording is left open.
    EXPECT_TRUE(line.size() > start.size() + end.size() && line.ends_with(end)) << line;
    gm::detail::platform_reset();
}

} // namespace
