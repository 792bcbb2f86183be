// The demo game. With a display it opens a 1280 x 720 window and plays;
// without one (or with QIRNO_HEADLESS=1) it runs the deterministic mode and
// writes frames into a folder, which it names. The deterministic mode's
// options (engine/game/deterministic_args.hpp) shape that run, and
// --deterministic chooses it where there is a display; `demo --help` lists
// them with the run's defaults.
//
//   demo                      windowed, or headless into demo_frames/ (90
//                             frames: paused, a click, then a walk)
//   demo --deterministic --frames=600 --capture=120,599 --size=1280x720 --out=shots
#include "demo/demo_game.hpp"
#include "demo/shared/rooms.hpp"
#include "engine/gm.hpp"
#include "qirno.hpp"

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace {

constexpr int window_width = 1280;
constexpr int window_height = 720;

// The headless run's own input: paused at first, a click starts the game,
// then the player walks forward.
const char* const own_script = "0  -  -     640,360\n"
                               "10 -  left  640,360\n"
                               "12 -  -     -\n"
                               "20 W  -     -\n";

// the frame of the headless run that shows the game still paused
constexpr std::int64_t paused_frame = 5;

// The headless run as --help shows it and the command line reads it: the
// run a user gets without a window (`noWindow` says why, "" where one
// opens), which --deterministic chooses where there is one.
gm::DeterministicProgram headless_run(const std::string& noWindow) {
    gm::DeterministicProgram run;
    run.defaults.frames = 90;
    run.defaults.width = window_width;
    run.defaults.height = window_height;
    run.defaults.output_dir = "demo_frames";
    run.capture_default = std::to_string(paused_frame) + " and the last";
    run.input_default = "the demo's own, written as DIR/input.txt";
    run.rooms.assign(demo::room_names.begin(), demo::room_names.end());
    run.applies = "headless: ";
    run.switch_help = "the headless run, also with a display (on without one)";
    run.without_switch = !noWindow.empty();
    return run;
}

// What the headless run writes and plays when no option says: the paused
// frame and the last, and the demo's own script beside them.
void own_capture_and_input(gm::DeterministicConfig& config, const gm::CommandLineValues& values) {
    if (!values.has("capture")) {
        const std::int64_t last = config.frames - 1;
        if (paused_frame < last)
            config.capture.push_back(paused_frame);
        config.capture.push_back(last);
    }
    if (!values.has("input")) {
        config.input_script = config.output_dir + "/input.txt";
        std::ofstream(config.input_script) << own_script;
    }
}

// The game in its window until the window is closed or Ctrl+C.
void play() {
    gm::GpuConfig gpu;
    gpu.width = window_width;
    gpu.height = window_height;
    gpu.title = "QIRNO demo";
    gm::gpu_startup(gpu);
    qirno_startup();
    demo::demo_startup();
    gm::game_start(demo::room_start);
    gm::game_play();
}

// Standard error as the player sees it: whether its last line is a
// progress line still open, which a line of the game must first end.
struct ErrorStream {
    bool progress_open = false;
};

// The game's debug output on standard error, each line of it on a line of
// its own after an open progress line.
void route_debug_lines(const std::shared_ptr<ErrorStream>& stream) {
    gm::set_debug_output_hook([stream](const std::string& text) {
        std::fprintf(stderr, "%s%s\n", stream->progress_open ? "\n" : "", text.c_str());
        stream->progress_open = false;
    });
}

// "frame n of N" on one line of a terminal, rewritten as the run goes; a
// pipe or a file gets none of it.
std::function<void(std::int64_t, std::int64_t)> progress_on(const std::shared_ptr<ErrorStream>& stream) {
    if (!::isatty(STDERR_FILENO))
        return {};
    return [stream](std::int64_t done, std::int64_t frames) {
        std::fprintf(stderr, "\rframe %lld of %lld", static_cast<long long>(done), static_cast<long long>(frames));
        stream->progress_open = done != frames;
        if (!stream->progress_open)
            std::fputc('\n', stderr);
        std::fflush(stderr);
    };
}

// The deterministic mode: headless, on a fixed clock and seed.
void run_headless(gm::DeterministicConfig config, const std::shared_ptr<ErrorStream>& stream) {
    config.progress = progress_on(stream);
    gm::GpuConfig gpu;
    gpu.width = config.width;
    gpu.height = config.height;
    gpu.title = "QIRNO demo";
    gpu.headless = true;
    gm::gpu_startup(gpu);
    qirno_startup();
    demo::demo_startup();
    const gm::DeterministicResult result = gm::deterministic_run(config);
    for (const std::string& path : result.frames) std::printf("wrote %s\n", path.c_str());
    if (!result.sound_log.empty())
        std::printf("wrote %s\n", result.sound_log.c_str());
}

// The program but for what escapes it.
int run(int argc, char** argv) {
    gm::CommandLine line("demo", "",
                         "The demo game: a window of 1280x720 with a display, else a headless run of 90 frames\n"
                         "(paused, a click, then a walk) whose frames 5 and 89 go to demo_frames/.");
    // why there is no window, "" where one opens: the display is tried once
    const std::string noWindow = gm::platform_headless_reason(false);
    const gm::DeterministicProgram headless = headless_run(noWindow);
    gm::deterministic_options_for(line, headless);
    line.note("The options marked headless shape the run without a display (or with QIRNO_HEADLESS=1),\n"
              "which --deterministic chooses where there is one; with a display and without it they are\n"
              "refused, since the window is always 1280x720. The others apply to every run.");
    std::optional<gm::CommandLineValues> values;
    std::optional<gm::DeterministicConfig> config;
    const auto stream = std::make_shared<ErrorStream>();
    try {
        values = line.read(argc, argv);
        if (!values)
            return 0;
        config = gm::deterministic_config_from(*values, headless);
    } catch (const gm::CommandLineError& e) {
        gm::command_line_report(line, e);
        return gm::command_line_refused;
    }
    route_debug_lines(stream);
    if (config) {
        own_capture_and_input(*config, *values);
        // chosen for want of a window: no display, QIRNO_HEADLESS=1, or a
        // display that cannot be opened (named, with the reason)
        if (!values->on("deterministic"))
            std::printf("%s: running the deterministic mode, frames go to %s/\n", noWindow.c_str(),
                        config->output_dir.c_str());
    }
    // held until the engine is down, so that a quit signal that finds the
    // game stuck ends it all the same
    const gm::QuitSignalGuard quitSignals;
    if (config)
        run_headless(*config, stream);
    else
        play();
    demo::demo_shutdown();
    qirno_shutdown();
    gm::engine_shutdown();
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    return gm::program_main("demo", [&] { return run(argc, argv); });
}
