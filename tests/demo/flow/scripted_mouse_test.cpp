// A scripted pointer far outside the window, played through the game's
// mouse look.
#include "demo/actors/player.hpp"
#include "demo/demo_fixture.hpp"
#include "engine/game/deterministic_script.hpp"
#include "engine/platform/input_events.hpp"

#include <cmath>

namespace {

using ScriptedMouse = DemoTest;

// The click that starts the game turns mouse look on at the far corner;
// the next move goes to the opposite one. The camera turns by the held
// positions and the game plays on.
TEST_F(ScriptedMouse, FarOutsideTheWindowTurnsTheCameraByTheHeldPositions) {
    gm::detail::InputScriptPlayer script(gm::input_script_parse("0  -  -     1e308,1e308\n"
                                                                "10 -  left  1e308,1e308\n"
                                                                "12 -  -     -\n"
                                                                "14 -  -     -1e308,-1e308\n"
                                                                "16 W  -     -\n",
                                                                "far.txt"));
    gm::game_start(demo::room_start);
    for (int frame = 0; frame < 30; ++frame) {
        script.inject_frame(frame);
        ASSERT_NO_THROW(gm::game_frame()) << "frame " << frame;
    }
    const QIRNO_Camera& camera = *gm::first<demo::OPlayer>()->camera;
    EXPECT_TRUE(camera.MouseLook);
    EXPECT_TRUE(std::isfinite(camera.Direction)) << camera.Direction;
    EXPECT_TRUE(std::isfinite(camera.DirectionUp)) << camera.DirectionUp;
    EXPECT_TRUE(std::isfinite(camera.Position.X) && std::isfinite(camera.Position.Y) &&
                std::isfinite(camera.Position.Z));
    EXPECT_EQ(gm::window_mouse_get_x(), gm::detail::mouse_position_limit);
}

} // namespace
