/*
 * Checks how the platform decides between a real and a headless window, and how window calls fail
 * when none is open. The decision is tested twice: first as a function of four plain values, then
 * through the call that reads the process environment and also tries the display it names. The
 * final test needs no display, as its calls fail before a window exists.
 */
#include "engine/core/error.hpp"
#include "engine/platform/platform_state.hpp"
#include "engine/platform/window.hpp"

#include <gtest/gtest.h>

#include "support/display_env.hpp"
#include "support/temp_dir.hpp"

#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

TEST(PlatformHeadlessChoice, FromFlagAndEnvironment) {
    struct Case {
        const char* label;
        bool forced;
        const char* qirno_headless;
        const char* display;
        const char* wayland;
        bool headless;
    };
    // Force comes first, then a flag of exactly 1, then the lack of a display. Values such as 0 or
    // yes count as no flag, so 0 does not force a real window: with no display set the answer is
    // still headless. An empty display name counts the same as an unset one.
    const std::vector<Case> cases = {
        {"X11 display", false, nullptr, ":0", nullptr, false},
        {"Wayland display", false, nullptr, nullptr, "wayland-0", false},
        {"both displays", false, nullptr, ":0", "wayland-0", false},
        {"no display", false, nullptr, nullptr, nullptr, true},
        {"empty displays count as none", false, nullptr, "", "", true},
        {"forced with a display", true, nullptr, ":0", nullptr, true},
        {"QIRNO_HEADLESS=1 with a display", false, "1", ":0", "wayland-0", true},
        {"QIRNO_HEADLESS=0 with a display", false, "0", ":0", nullptr, false},
        {"QIRNO_HEADLESS other than 1", false, "yes", ":0", nullptr, false},
        {"QIRNO_HEADLESS=0 without a display", false, "0", nullptr, nullptr, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // For the empty displays case, nothing is forced and no flag is given, but neither name
        // has any text, so the result is true.
        EXPECT_EQ(gm::detail::wants_headless(c.forced, c.qirno_headless, c.display, c.wayland), c.headless);
    }
}

using qirno_test::ScopedEnv;

TEST(PlatformHeadlessChoice, ReadsTheProcessEnvironment) {
    struct Case {
        const char* label;
        const char* qirno_headless;
        const char* display;
        const char* wayland;
        bool headless;
    };
    // a display set is tried: one that nobody serves leaves the run headless
    const std::string refused = qirno_test::refused_x11_display();
    const std::vector<Case> cases = {
        {"X11 display nobody serves", nullptr, refused.c_str(), nullptr, true},
        {"Wayland display nobody serves", nullptr, nullptr, "qirno-no-such-wayland", true},
        {"QIRNO_HEADLESS=1", "1", ":0", nullptr, true},
        {"no display", nullptr, nullptr, nullptr, true},
    };
    // where a Wayland client looks for its display's socket
    const qirno_test::TempDir runtime_dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The four variables live for one pass of the loop, so each case sets its own. A null
        // value stands for a variable that is not set.
        ScopedEnv flag("QIRNO_HEADLESS", c.qirno_headless);
        ScopedEnv x11("DISPLAY", c.display);
        ScopedEnv wayland("WAYLAND_DISPLAY", c.wayland);
        // Keeps the lookup of a Wayland socket inside this test's own directory, whatever session
        // the machine is running.
        ScopedEnv runtime("XDG_RUNTIME_DIR", runtime_dir.path().c_str());
        EXPECT_EQ(gm::platform_wants_headless(false), c.headless);
        // A forced choice is headless in each of these environments.
        EXPECT_TRUE(gm::platform_wants_headless(true));
    }
}

TEST(PlatformWindowWithoutDisplay, FaultsAreErrorsAndOpenNothing) {
    gm::detail::platform_reset();
    // One side is bad in each config and the other keeps its default, which is why the messages
    // below read 0x720 and 1280x-4.
    gm::WindowConfig zero_width;
    zero_width.width = 0;
    gm::WindowConfig negative_height;
    negative_height.height = -4;
    struct Case {
        const char* label;
        std::function<void()> call;
        std::string message;
    };
    // A message starts with the name of the call that failed. An open uses its own name unless the
    // caller passes one, as the second case does with gpu_startup.
    const std::vector<Case> cases = {
        {"zero width", [&] { gm::platform_window_open(zero_width); }, "platform_window_open: window size 0x720"},
        {"negative height", [&] { gm::platform_window_open(negative_height, "gpu_startup"); },
         "gpu_startup: window size 1280x-4 is not positive"},
        {"resize with no window", [] { gm::platform_window_set_size(10, 10); },
         "platform_window_set_size: no window is open"},
        {"swap with no window", [] { gm::platform_window_swap(); }, "platform_window_swap: no window is open"},
        {"context with no window", [] { gm::platform_gl_make_current(); },
         "platform_gl_make_current: no window is open"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        try {
            c.call();
            ADD_FAILURE() << "no error";
        } catch (const gm::Error& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
        // Checked after each fault: a refused open must not leave a half-open window or a stored
        // width, such as the 1280 of the second case.
        EXPECT_FALSE(gm::platform_window_is_open());
        EXPECT_EQ(gm::platform_window_width(), 0);
    }
    gm::platform_window_close(); // harmless with none open
}

} // namespace
