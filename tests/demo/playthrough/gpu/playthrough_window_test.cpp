// The scripted game played in a window on a display (an X server such as
// Xvfb), its input coming through the window's own path: mouse look warping
// the real pointer, the display's events drained every frame, the picture
// swapped onto the screen. Skipped where no window can open (QIRNO_HEADLESS=1
// or no display); the test runner gives it a virtual display of its own.
//
// It is held against the same game drawn offscreen by the same driver, so
// that only the window path differs. The null device is no fair peer here:
// it draws nothing, so the terrain it reads back from the heightmap is flat,
// and from the shot at the second wave on the game takes another course.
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
    run.headless = true;
    const Playthrough offscreen = play(run);
    EXPECT_EQ(windowed.trace, offscreen.trace);
    EXPECT_EQ(windowed.soundLog, offscreen.soundLog);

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
