#include "demo/demo_game.hpp"
#include "demo/flow/main_controller.hpp"
#include "demo/shared/game_globals.hpp"
#include "demo/shared/rooms.hpp"
#include "engine/gm.hpp"
#include "qirno.hpp"
#include "support/driver_pin.hpp"
#include "support/temp_dir.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

// The game run headless in the deterministic mode on a small window, the
// engine and the library started afresh for it and shut down after.
struct DemoRun {
    explicit DemoRun(std::uint32_t seed, int room = demo::room_start, std::int64_t frames = 12, int w = 320,
                     int h = 180)
        : width(w), height(h) {
        gm::engine_shutdown();
        gm::GpuConfig gpu;
        gpu.width = width;
        gpu.height = height;
        gpu.headless = true;
        gm::gpu_startup(gpu);
        qirno_test::pin_driver_libraries();
        qirno_startup();
        demo::demo_startup();
        gm::DeterministicConfig config;
        config.room = room;
        config.frames = frames;
        config.seed = seed;
        config.width = width;
        config.height = height;
        config.capture = {frames - 1};
        config.output_dir = dir.path();
        frame = gm::deterministic_run(config).frames.at(0);
        day = demo::global().day;
    }
    ~DemoRun() {
        demo::demo_shutdown();
        qirno_shutdown();
        gm::engine_shutdown();
    }
    // Mean red, green and blue of a box of the frame.
    std::vector<double> mean(int x0, int y0, int x1, int y1) const {
        const gm::Sprite image = gm::sprite_add(frame, 1, false, false, 0, 0);
        const auto& pixels = gm::detail::sprite_image(image)->frames[0];
        std::vector<double> sum(3, 0.0);
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                for (int c = 0; c < 3; ++c) sum[c] += pixels[(static_cast<std::size_t>(y) * width + x) * 4 + c];
        const double n = static_cast<double>((x1 - x0) * (y1 - y0));
        gm::sprite_delete(image);
        return {sum[0] / n, sum[1] / n, sum[2] / n};
    }
    int width, height;
    qirno_test::TempDir dir;
    std::string frame;
    bool day = false;
};

// The sky above the horizon is bright blue by day and dark at night; the
// two seeds give one game of each.
TEST(DemoFrames, TheSkyIsBrightByDayAndDarkByNight) {
    bool seen[2] = {false, false};
    for (std::uint32_t seed : {1u, 2u}) {
        SCOPED_TRACE(seed);
        DemoRun run(seed);
        seen[run.day] = true;
        // a band under the vignette's darkest rows and above the hills
        const std::vector<double> sky = run.mean(run.width / 2 + 20, 32, run.width / 2 + 60, 36);
        if (run.day) {
            EXPECT_GT(sky[2], 170);
            EXPECT_GT(sky[2], sky[0]);
        } else {
            EXPECT_LT(sky[2], 110);
        }
    }
    EXPECT_TRUE(seen[0] && seen[1]);
}

// The game-over screen: white text on black, centred.
TEST(DemoFrames, TheGameOverScreenShowsItsTextInTheMiddle) {
    // the title's font is large: a window it fits in
    DemoRun run(1, demo::room_game_over, 3, 640, 360);
    const std::vector<double> middle = run.mean(220, 120, 420, 240);
    const std::vector<double> corner = run.mean(0, 340, 20, 360);
    EXPECT_GT(middle[0], corner[0] + 10);
    EXPECT_EQ(corner, (std::vector<double>{0, 0, 0}));
}

// The shell's base and specular colours: one number, read once as RGB and
// once as an engine colour.
TEST(DemoFrames, TheShellsColoursReadOneNumberTwoWays) {
    gm::engine_shutdown();
    gm::GpuConfig gpu;
    gpu.width = 64;
    gpu.height = 64;
    gpu.headless = true;
    gm::gpu_startup(gpu);
    qirno_test::pin_driver_libraries();
    qirno_startup();
    demo::demo_startup();
    gm::game_start(demo::room_start);
    const demo::OMain& main = *gm::first<demo::OMain>();
    auto texel = [](gm::Sprite sprite) {
        const auto& pixels = gm::detail::sprite_image(sprite)->frames[0];
        return std::vector<int>(pixels.begin(), pixels.begin() + 3);
    };
    EXPECT_EQ(texel(main.matShell->base_opacity_sprite()), (std::vector<int>{232, 218, 86}));
    EXPECT_EQ(texel(main.matShell->specular_color_sprite()), (std::vector<int>{86, 218, 232}));
    EXPECT_EQ(texel(main.matGun1->base_opacity_sprite()), (std::vector<int>{32, 32, 32}));
    gm::game_end();
    demo::demo_shutdown();
    qirno_shutdown();
    gm::engine_shutdown();
}

} // namespace
