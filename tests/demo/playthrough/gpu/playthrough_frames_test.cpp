// Frames of the scripted game drawn by a real driver, against goldens: the
// placed zombie dissolving, the number of the last punch, the heads-up display of the second wave, and the
// player aiming with the gun it picked up; and the same game as without a
// driver.
#include <gtest/gtest.h>

#include "../playthrough_script.hpp"
#include "engine/core/image_codec.hpp"
#include "support/golden_frame.hpp"

namespace playthrough_test {
namespace {

TEST(PlaythroughFrames, MatchTheirGoldens) {
    struct Frame {
        std::int64_t frame;
        const char* golden;
    } frames[] = {
        {236, "demo/playthrough/gpu/goldens/dissolving_zombie.png"},
        {250, "demo/playthrough/gpu/goldens/punch_number.png"},
        {300, "demo/playthrough/gpu/goldens/second_wave_hud.png"},
        {405, "demo/playthrough/gpu/goldens/aiming_with_the_gun.png"},
    };
    PlaythroughRun run = the_run();
    run.device = gm::GpuDeviceKind::gl;
    run.width = 480;
    run.height = 270;
    run.frames = 406;
    for (const Frame& f : frames) run.capture.push_back(f.frame);
    const Playthrough result = play(run);
    ASSERT_EQ(result.frames.size(), std::size(frames));

    // the game went the same way as on the null device
    PlaythroughRun logic = the_run();
    logic.frames = run.frames;
    EXPECT_EQ(result.trace, play(logic).trace);

    for (std::size_t i = 0; i < std::size(frames); ++i) {
        SCOPED_TRACE(frames[i].golden);
        gm::detail::RgbaImage image;
        ASSERT_TRUE(gm::detail::image_decode(result.frames[i], image));
        EXPECT_TRUE(qirno_test::matches_golden_file(qirno_test::golden_file(frames[i].golden), image.width,
                                                    image.height, image.pixels, 8, 0.02));
    }
}

} // namespace
} // namespace playthrough_test
