// The scripted game played in a window on a display (an X server such as
// Xvfb), its input coming through the window's own path: mouse look warping
// the real pointer, the display's events drained every frame, the picture
// swapped onto the screen. Skipped where no window can open (QIRNO_HEADLESS=1
// or no display); the test runner gives it a virtual display of its own.
//
// It is held against the same game played on the null device: the same
// course and the same sounds, frame for frame.
#include <gtest/gtest.h>

#include <algorithm>

#include "../playthrough_script.hpp"
#include "engine/platform/window.hpp"

namespace playthrough_test {
namespace {

bool has(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

TEST(PlaythroughWindow, PlaysTheSameGameInAWindow) {
    if (gm::platform_wants_headless(false))
        GTEST_SKIP() << "no display to open a window on";
    PlaythroughRun run = the_run();
    run.device = gm::GpuDeviceKind::gl;
    run.headless = false;
    const Playthrough windowed = play(run);
    const Playthrough without_driver = play(the_run());
    EXPECT_EQ(windowed.trace, without_driver.trace);
    EXPECT_EQ(windowed.soundLog, without_driver.soundLog);

    // and the window saw the whole game, not two runs that stood still alike:
    // the placed zombie dies only if mouse look turned the camera to it
    const std::vector<std::string> happened = events(windowed);
    for (const char* line : {"zombie0 Death", "wave 2.00", "player Shoot", "room 2"})
        EXPECT_TRUE(has(happened, line)) << line;
    const auto over = std::find(happened.begin(), happened.end(), "room 2");
    EXPECT_NE(std::find(over, happened.end(), "room 1"), happened.end()) << "no new game after game over";
}

} // namespace
} // namespace playthrough_test
