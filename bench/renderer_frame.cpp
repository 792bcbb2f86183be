// The fixture scene's whole frame with 200 meshes and 8 lights (the sun and
// seven spot lights), shadows, ambient occlusion and FXAA on, at 1280 x 720,
// timed at LP_NUM_THREADS 1, 4 and 8 (llvmpipe reads it when the context
// starts, so each count is a process of its own: the benchmark runs itself
// once per count). Beside each, the same frames on the engine's null
// device, which records every driver call and issues none: the time the
// library and the engine layer spend outside the GL driver. Goal: that share
// at most 10% of the frame at every thread count.
//
// `bench_renderer_frame` runs everything; `bench_renderer_frame gl`,
// `null` or `recorded` (GL with the calls recorded) times one process's
// frames and prints the median in milliseconds and the draws the device got
// in the last frame (0 where they are not recorded), so that the run shows
// the null device replaying the same frame as the driver
// (bench/support/frame_processes.hpp).
#include "qirno.hpp"
#include "qirno/renderers/default_renderer.hpp"
#include "qirno/renderers/post_processor.hpp"

#include "engine/gm.hpp"
#include "engine/gpu/graphics_state.hpp"
#include "engine/gpu/recording_device.hpp"

#include "bench/support/frame_processes.hpp"
#include "bench/support/headless_gpu.hpp"
#include "tests/support/fixture_scene.hpp"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int width = 1280;
constexpr int height = 720;
constexpr int warmup_frames = 3;
constexpr int timed_frames = 15;
// the fixture's four objects and 196 boxes; its sun and spot light and six
// more spot lights
constexpr int extra_boxes = 196;
constexpr int extra_spot_lights = 6;

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The recording device's log, when the device records; null otherwise.
gm::detail::RecordingDevice* recorder() {
    return dynamic_cast<gm::detail::RecordingDevice*>(gm::detail::gpu_device_if_started());
}

// One process's frames: the median frame in milliseconds.
bench::FrameTiming time_frames(gm::GpuDeviceKind device) {
    bench::start_headless_gpu(width, height, device);
    qirno_startup();
    bench::FrameTiming result;
    {
        qirno_test::FixtureOptions options;
        options.extra_boxes = extra_boxes;
        options.extra_spot_lights = extra_spot_lights;
        qirno_test::FixtureScene scene(options);
        scene.publish_lights();
        const auto camera = qirno_test::fixture_camera(double(width) / height);
        auto renderer = std::make_shared<QIRNO_DefaultRenderer>();
        renderer->EnableShadows = true;
        renderer->EnableGBuffer = true;
        renderer->EnableSSAO = true;
        renderer->UseAppSurface = true;
        auto post = std::make_shared<QIRNO_PostProcessor>();
        post->Antialiasing = QIRNO_EAntialiasing::FXAA;
        renderer->PostProcessor = post;
        const gm::Surface shown = gm::surface_create(width, height);

        std::vector<double> frames;
        for (int i = 0; i < warmup_frames + timed_frames; ++i) {
            // the log would otherwise grow over the run
            if (auto* log = recorder())
                log->clear_calls();
            const auto start = std::chrono::steady_clock::now();
            renderer->update(0.0);
            gm::surface_set_target(gm::application_surface());
            gm::draw_clear(gm::make_colour_rgb(150, 190, 230));
            camera->apply();
            scene.record();
            renderer->render();
            gm::surface_reset_target();
            gm::surface_set_target(shown);
            gm::matrix_set(gm::matrix_world, gm::matrix_build_identity());
            renderer->present();
            gm::surface_reset_target();
            // a read-back waits for the driver to finish the frame; the null
            // device has none to wait for, and would fill the pixels of its
            // pass-through draws, which is a driver's work
            if (device != gm::GpuDeviceKind::null)
                (void)gm::surface_getpixel(shown, width / 2, height / 2);
            const auto end = std::chrono::steady_clock::now();
            if (i >= warmup_frames)
                frames.push_back(std::chrono::duration<double, std::milli>(end - start).count());
        }
        result.ms = median(frames);
        if (auto* log = recorder())
            for (const auto& call : log->calls()) result.draws += call.kind == gm::detail::DeviceCallKind::Draw ? 1 : 0;
        gm::surface_free(shown);
        renderer->destroy();
        post->destroy();
        camera->destroy();
    }
    qirno_shutdown();
    gm::gpu_shutdown();
    return result;
}

} // namespace

int main(int argc, char** argv) {
    if (argc > 1)
        return bench::frame_child_main(argv[0], argv[1], time_frames);
    std::printf("renderer frame: %d x %d, 200 meshes, 8 lights, shadows, SSAO, FXAA; medians of %d frames\n", width,
                height, timed_frames);
    return bench::frame_share_main("library+engine (ms)");
}
