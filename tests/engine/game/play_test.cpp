/*
 * Plays a room holding one Counter through the real loop, on a null GPU device, and raises SIGINT
 * from the after-frame hook to check how the loop ends. The hooks and the Counter's events share
 * one trace, which shows their order.
 */
#include <gtest/gtest.h>

#include <csignal>

#include "engine/game/play.hpp"
#include "engine/gpu/context.hpp"
#include "engine/platform/quit_signals.hpp"
#include "game_fixture.hpp"

namespace {

struct Counter : gm::Object {
    void on_step() override { GameTest::log("step"); }
    void on_clean_up() override { GameTest::log("clean up"); }
};

class PlayTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        gm::GpuConfig config;
        config.width = 64;
        config.height = 48;
        config.device = gm::GpuDeviceKind::null;
        gm::gpu_startup(config);
        const gm::ObjectIndex counter = gm::object_add<Counter>("Counter");
        gm::RoomDescription room;
        room.name = "rm";
        room.layers = {{"Instances", 0}};
        gm::RoomDescription::Placed placed;
        placed.layer = "Instances";
        placed.object = counter;
        room.instances = {placed};
        gm::game_start(gm::room_add(std::move(room)));
    }
};

TEST_F(PlayTest, AQuitSignalEndsTheLoopAfterTheFrameItCameInAndEndsTheRoom) {
    // Must be alive before the raise, since the default action of SIGINT would end the test
    // program.
    const gm::QuitSignalGuard guard;
    int frames = 0;
    gm::PlayHooks hooks;
    hooks.before_frame = [&] { log("frame"); };
    hooks.after_frame = [&] {
        // Raised once the third frame has stepped, so the loop must return without starting a
        // fourth.
        if (++frames == 3)
            std::raise(SIGINT);
    };
    gm::game_play(hooks);
    EXPECT_EQ(frames, 3);
    EXPECT_EQ(gm::room_current(), -1);
    // The single "clean up" after the last step shows that leaving the loop ends the room and its
    // instances with it.
    EXPECT_EQ(trace(), (std::vector<std::string>{"frame", "step", "frame", "step", "frame", "step", "clean up"}));
}

} // namespace
