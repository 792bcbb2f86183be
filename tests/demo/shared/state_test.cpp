#include "demo/actors/zombie_material.hpp"
#include "demo/demo_fixture.hpp"
#include "demo/effects/particle_presets.hpp"

#include <gmock/gmock.h>

#include <functional>

namespace {

using DemoState = DemoTest;

// Outside a run there is no state to hand out: each way in is refused by
// name rather than building what would outlive the run.
TEST_F(DemoState, IsRefusedOutsideARun) {
    demo::demo_shutdown();
    demo::demo_shutdown(); // twice is harmless
    const struct {
        const char* label;
        std::function<void()> call;
    } ways_in[] = {
        {"the globals", [] { demo::global(); }},
        {"a particle effect", [] { demo::DirtParticleSystem(); }},
        {"a zombie material", [] { demo::MatZombie(); }},
    };
    for (const auto& way_in : ways_in) {
        SCOPED_TRACE(way_in.label);
        EXPECT_THAT(way_in.call,
                    ::testing::ThrowsMessage<gm::Error>(::testing::HasSubstr("demo::demo_startup() comes first")));
    }
}

// A run ends with everything it built: the next one starts from a fresh
// state, with materials made on the library run it plays in, and with none
// of the last run's manifests until the demo starts again.
TEST_F(DemoState, EndsWithItsRunAndTheNextStartsAfresh) {
    demo::global().day = true;
    demo::global().scoreBonus = 12;
    const auto zombie = demo::MatZombie();
    const auto dirt = demo::DirtParticleSystem();
    ASSERT_EQ(demo::MatZombie(), zombie) << "one material for the whole run";

    demo::demo_shutdown();
    gm::GpuConfig config;
    config.width = 320;
    config.height = 240;
    qirno_test::restart_on_null_device(config);
    EXPECT_EQ(gm::detail::asset_find("sound", demo::sound_punch0), nullptr);
    EXPECT_EQ(gm::detail::asset_find("shader", demo::shader_zombie.id), nullptr);

    demo::demo_startup();
    EXPECT_FALSE(demo::global().day);
    EXPECT_EQ(demo::global().scoreBonus, 0);
    EXPECT_NE(demo::MatZombie(), zombie);
    EXPECT_NE(demo::DirtParticleSystem(), dirt);
    const QIRNO_VertexFormat& animated = *qirno_builtin_vformat_animated();
    EXPECT_THROW(zombie->apply(animated), QIRNO_Exception) << "the last run's material is refused";
    EXPECT_NO_THROW(demo::MatZombie()->apply(animated));
    ASSERT_NE(gm::detail::asset_find("sound", demo::sound_punch0), nullptr);
}

// What moves with the game stands while it is paused, in every unit the
// game counts in; the real clock goes on.
TEST_F(DemoState, GameTimeIsTheFramesLengthScaledByTheGameSpeed) {
    gm::game_start(demo::room_game_over);
    frames(1);
    const double frame = gm::delta_time();
    ASSERT_GT(frame, 0.0);
    const double target = gm::game_get_speed(gm::gamespeed_microseconds);
    for (const double speed : {1.0, 0.0}) {
        SCOPED_TRACE(speed);
        demo::global().gameSpeed = speed;
        EXPECT_EQ(demo::game_delta_microseconds(), frame * speed);
        EXPECT_EQ(demo::game_delta_milliseconds(), frame * speed * 0.001);
        EXPECT_EQ(demo::game_delta_seconds(), frame * speed * 0.000001);
        EXPECT_EQ(demo::game_delta_frames(), frame * speed / target);
        EXPECT_EQ(demo::real_delta_microseconds(), frame);
    }
    const double before = demo::real_time_milliseconds();
    frames(3);
    EXPECT_GT(demo::real_time_milliseconds(), before) << "real time runs while paused";
}

} // namespace
