// A display set that cannot be opened chooses the headless run as no display
// does, and the reason given names it: a window that cannot be shown is never
// played into.
#include "engine/platform/window.hpp"

#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include "support/display_env.hpp"
#include "support/temp_dir.hpp"

#include <string>
#include <vector>

namespace {

using qirno_test::ScopedEnv;

TEST(PlatformHeadlessReason, NamesWhatChoseTheHeadlessRun) {
    struct Case {
        const char* label;
        bool forced;
        const char* qirno_headless;
        const char* display;
        const char* wayland;
        const char* reason;
    };
    // The cases fix the precedence: a forced run comes first, then a missing display, then
    // QIRNO_HEADLESS, which counts only when it is exactly 1. Either kind of display is enough,
    // and an empty reason means that a display should be tried.
    const std::vector<Case> cases = {
        {"forced", true, nullptr, ":0", nullptr, "headless was asked for"},
        {"no display", false, nullptr, nullptr, nullptr, "no display"},
        {"no display, and QIRNO_HEADLESS=1 as scripts set it then", false, "1", nullptr, nullptr, "no display"},
        {"QIRNO_HEADLESS=1 with a display", false, "1", ":0", nullptr, "QIRNO_HEADLESS=1"},
        {"a display to try", false, nullptr, ":0", nullptr, ""},
        {"QIRNO_HEADLESS other than 1", false, "0", nullptr, "wayland-0", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The settings are passed as arguments, so this test leaves the environment alone.
        EXPECT_EQ(gm::detail::headless_choice(c.forced, c.qirno_headless, c.display, c.wayland), c.reason);
    }
}

TEST(PlatformHeadlessReason, ADisplayThatCannotBeOpenedIsNamedWithTheReason) {
    // Both strings must outlive the cases, which keep pointers into them.
    const std::string refused = qirno_test::refused_x11_display();
    const std::string wayland = "qirno-no-such-wayland";
    struct Case {
        const char* label;
        const char* display;
        const char* wayland;
        // Only the beginning is fixed, because the rest is SDL's own wording.
        std::string start;
    };
    const std::vector<Case> cases = {
        {"X11", refused.c_str(), nullptr, "display " + refused + " cannot be opened (SDL: "},
        {"Wayland", nullptr, wayland.c_str(), "display " + wayland + " cannot be opened (SDL: "},
        {"both", refused.c_str(), wayland.c_str(),
         "display " + refused + " and " + wayland + " cannot be opened (SDL: "},
    };
    // where a Wayland client looks for its display's socket
    const qirno_test::TempDir runtime_dir;
    // The new directory holds no socket, so the named Wayland display cannot be found.
    const ScopedEnv runtime("XDG_RUNTIME_DIR", runtime_dir.path().c_str());
    // A value of 1 inherited from the caller would decide the matter before any display was tried.
    const ScopedEnv flag("QIRNO_HEADLESS", nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Both variables are set for each case, the unused one to null, so that a working display
        // of the machine cannot be opened instead.
        const ScopedEnv x11("DISPLAY", c.display);
        const ScopedEnv way("WAYLAND_DISPLAY", c.wayland);
        const std::string reason = gm::platform_headless_reason(false);
        // Searching backwards from position 0 can match only there, which makes this a test of the
        // prefix.
        EXPECT_EQ(reason.rfind(c.start, 0), 0u) << reason;
        // The extra 1 stands for the closing parenthesis, so at least one character of SDL's text
        // must lie between.
        EXPECT_GT(reason.size(), c.start.size() + 1) << "SDL's reason is there";
        EXPECT_TRUE(reason.ends_with(")")) << reason;
        EXPECT_TRUE(gm::platform_wants_headless(false));
        EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u) << "the attempt leaves nothing started";
    }
}

} // namespace
