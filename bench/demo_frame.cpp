// The demo room's whole frame at 1280 x 720 as the game runs it: every
// object's events, the renderer with the sun's 4096 shadow map, the depth
// pass, ambient occlusion and the post-processor with FXAA, by day, with the
// game running (not paused). Timed at LP_NUM_THREADS 1, 4 and 8 (llvmpipe
// reads it when the context starts, so each count is a process of its own:
// the benchmark runs itself once per count). Beside each, the same frames on
// the engine's null device, which records every driver call and issues none:
// the time the game, the library and the engine layer spend outside the GL
// driver. Goal: that share at most 10% of the frame at every thread count.
//
// `bench_demo_frame` runs everything; `bench_demo_frame gl`, `null` or
// `recorded` (GL with the calls recorded) times one process's frames and
// prints the median in milliseconds, the draws the device got in the last
// frame (0 where they are not recorded), so that the run shows the null
// device replaying the same frame as the driver, and whether the scene was a
// running day game (1) as asked (bench/support/frame_processes.hpp).
#include "demo/actors/player.hpp"
#include "demo/demo_game.hpp"
#include "demo/shared/game_globals.hpp"
#include "demo/shared/rooms.hpp"
#include "engine/gm.hpp"
#include "engine/gpu/graphics_state.hpp"
#include "engine/gpu/recording_device.hpp"
#include "engine/platform/frame_clock.hpp"
#include "qirno.hpp"

#include "bench/support/frame_processes.hpp"
#include "bench/support/headless_gpu.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int width = 1280;
constexpr int height = 720;
constexpr int warmup_frames = 10;
constexpr int timed_frames = 15;
// a seed whose first game is by day, so that the sun casts its shadows
constexpr std::uint32_t day_seed = 2;

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The recording device's log, when the device records; null otherwise.
gm::detail::RecordingDevice* recorder() {
    return dynamic_cast<gm::detail::RecordingDevice*>(gm::detail::gpu_device_if_started());
}

void frame(gm::GpuDeviceKind device) {
    const gm::Surface target = gm::application_surface();
    gm::surface_set_target(target);
    gm::draw_clear(gm::c_black);
    gm::game_frame();
    while (gm::surface_get_target() != target && gm::surface_reset_target()) {
    }
    gm::surface_reset_target();
    // a read-back waits for the driver to finish the frame; the null device
    // has none to wait for, and would fill the pixels of its pass-through
    // draws, which is a driver's work, not the game's
    if (device != gm::GpuDeviceKind::null)
        (void)gm::surface_getpixel(target, width / 2, height / 2);
}

// One process's frames; as asked when the game ran by day at full speed.
bench::FrameTiming time_frames(gm::GpuDeviceKind device) {
    bench::start_headless_gpu(width, height, device);
    qirno_startup();
    demo::demo_startup();
    gm::platform_set_fixed_step_us(16667);
    gm::detail::random_fix_seeds(true);
    gm::random_set_seed(day_seed);
    gm::game_start(demo::room_start);
    bench::FrameTiming result;
    std::vector<double> frames;
    for (int i = 0; i < warmup_frames + timed_frames; ++i) {
        // mouse look on: the game runs rather than waits in the pause
        if (demo::OPlayer* player = gm::first<demo::OPlayer>(); player && player->camera)
            player->camera->set_mouselook(true);
        // the log would otherwise grow over the run
        if (auto* log = recorder())
            log->clear_calls();
        const auto start = std::chrono::steady_clock::now();
        frame(device);
        const auto end = std::chrono::steady_clock::now();
        if (i >= warmup_frames)
            frames.push_back(std::chrono::duration<double, std::milli>(end - start).count());
    }
    result.ms = median(frames);
    if (auto* log = recorder())
        for (const auto& call : log->calls()) result.draws += call.kind == gm::detail::DeviceCallKind::Draw ? 1 : 0;
    result.as_asked = demo::global().day && gm::real_eq(demo::global().gameSpeed, 1);
    gm::game_end();
    demo::demo_shutdown();
    qirno_shutdown();
    gm::engine_shutdown();
    return result;
}

} // namespace

int main(int argc, char** argv) {
    if (argc > 1)
        return bench::frame_child_main(argv[0], argv[1], time_frames);
    std::printf("demo frame: %d x %d, the demo room by day, shadows 4096, SSAO, FXAA; medians of %d frames\n", width,
                height, timed_frames);
    return bench::frame_share_main("game+library (ms)");
}
