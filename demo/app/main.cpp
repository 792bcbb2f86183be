// The demo game. With a display it opens a 1280 x 720 window and plays;
// without one (or with QIRNO_HEADLESS=1) it runs the deterministic mode and
// writes frames into a folder, which it names. The deterministic mode's
// flags (engine/game/deterministic_args.hpp) choose that mode explicitly.
//
//   demo                      windowed, or headless into demo_frames/ (90
//                             frames: paused, a click, then a walk)
//   demo --deterministic --frames=600 --capture=120,599 --size=1280x720 --out=shots
#include "demo/demo_game.hpp"
#include "demo/rooms.hpp"
#include "engine/gm.hpp"
#include "engine/game/play.hpp"
#include "engine/platform/input.hpp"
#include "engine/platform/quit_signals.hpp"
#include "engine/platform/window.hpp"
#include "qirno.hpp"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>

namespace {

constexpr int window_width = 1280;
constexpr int window_height = 720;

// The headless run's own input: paused at first, a click starts the game,
// then the player walks forward.
const char* const own_script = "0  -  -     640,360\n"
                               "10 -  left  640,360\n"
                               "12 -  -     -\n"
                               "20 W  -     -\n";

// The game in its window until the window is closed or Ctrl+C.
void play() {
    gm::GpuConfig gpu;
    gpu.width = window_width;
    gpu.height = window_height;
    gpu.title = "QIRNO demo";
    gm::gpu_startup(gpu);
    qirno_startup();
    demo::demo_register();
    gm::game_start(demo::room_start);
    gm::game_play();
}

// The deterministic mode: headless, on a fixed clock and seed.
void run_headless(gm::DeterministicConfig config) {
    // the engine reads and writes relative paths against the game's working
    // folder, which the game moves to its data; the caller meant its own
    for (std::string* path : {&config.output_dir, &config.input_script, &config.sound_log})
        if (!path->empty())
            *path = std::filesystem::absolute(*path).string();
    gm::GpuConfig gpu;
    gpu.width = config.width;
    gpu.height = config.height;
    gpu.title = "QIRNO demo";
    gpu.headless = true;
    gm::gpu_startup(gpu);
    qirno_startup();
    demo::demo_register();
    std::filesystem::create_directories(config.output_dir);
    const gm::DeterministicResult result = gm::deterministic_run(config);
    for (const std::string& path : result.frames) std::printf("wrote %s\n", path.c_str());
    if (!result.sound_log.empty())
        std::printf("wrote %s\n", result.sound_log.c_str());
}

} // namespace

int main(int argc, char** argv) {
    try {
        std::optional<gm::DeterministicConfig> config = gm::deterministic_config_from_args(argc, argv);
        if (!config && gm::platform_wants_headless(false)) {
            // no display: a short game into a folder of its own
            config.emplace();
            config->frames = 90;
            config->width = window_width;
            config->height = window_height;
            config->capture = {5, 89};
            // absolute: the game's working folder is its data folder's parent
            config->output_dir = std::filesystem::absolute("demo_frames").string();
            std::filesystem::create_directories(config->output_dir);
            config->input_script = config->output_dir + "/input.txt";
            std::ofstream(config->input_script) << own_script;
            std::printf("no display: running the deterministic mode, frames go to %s/\n", config->output_dir.c_str());
        }
        // held until the engine is down, so that a quit signal that finds
        // the game stuck ends it all the same
        const gm::QuitSignalGuard quitSignals;
        if (config)
            run_headless(*config);
        else
            play();
        qirno_shutdown();
        gm::engine_shutdown();
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "demo: %s\n", e.what());
        return 1;
    }
}
