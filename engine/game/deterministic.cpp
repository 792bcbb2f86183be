/*
 * Runs a room for a set number of frames under a fixed clock, seed and input script, saving chosen
 * frames and, if asked, the audio log. Configuration and script are checked before any engine
 * state is touched; then come the platform, the context, the seed and the room, in that order.
 * Each frame passes from injected input through the game's events to the application surface, is
 * saved from there if chosen, and is then presented. RunScope ends the room and undoes the setup
 * on return and on an exception alike.
 */
#include "engine/game/deterministic.hpp"

#include <algorithm>
#include <cstdio>
#include <limits>

#include "engine/audio/audio.hpp"
#include "engine/audio/audio_testing.hpp"
#include "engine/core/error.hpp"
#include "engine/core/file_io.hpp"
#include "engine/game/deterministic_script.hpp"
#include "engine/game/frame.hpp"
#include "engine/game/play.hpp"
#include "engine/game/game_state.hpp"
#include "engine/game/random.hpp"
#include "engine/game/room.hpp"
#include "engine/gpu/context.hpp"
#include "engine/gpu/draw.hpp"
#include "engine/gpu/surface.hpp"
#include "engine/platform/frame_clock.hpp"
#include "engine/platform/platform_state.hpp"

namespace gm {
namespace {

// The frame count is checked before the step, since the longest step allowed is worked out from
// it.
void check(const DeterministicConfig& config) {
    const auto& state = detail::game_state();
    if (state.in_frame || state.iterating || state.self)
        throw Error("deterministic_run: called from inside the game");
    if (state.room != -1)
        throw Error("deterministic_run: room " + std::to_string(state.room) + " is already running");
    if (!room_exists(config.room))
        throw Error("deterministic_run: room " + std::to_string(config.room) + " does not exist");
    if (config.frames < 1)
        throw Error("deterministic_run: " + std::to_string(config.frames) + " frames is fewer than 1");
    if (config.step_us < 1)
        throw Error("deterministic_run: a step of " + std::to_string(config.step_us) + " us is below 1 us");
    if (config.step_us > deterministic_step_us_max(config.frames))
        throw Error("deterministic_run: a step of " + std::to_string(config.step_us) + " us over " +
                    std::to_string(config.frames) + " frames runs the clock past " +
                    std::to_string(std::numeric_limits<std::int64_t>::max()) + " us");
    // Duplicates and any order are accepted here; the run sorts the list and writes a repeated
    // frame once.
    for (std::int64_t frame : config.capture)
        if (frame < 0 || frame >= config.frames)
            throw Error("deterministic_run: frame " + std::to_string(frame) + " to capture is not one of the " +
                        std::to_string(config.frames) + " frames of the run");
}

// Ends the room and closes the context the run opened, however it leaves.
class RunScope {
public:
    explicit RunScope(bool opened_context) : opened_context_(opened_context) { detail::random_fix_seeds(true); }
    ~RunScope() {
        detail::random_fix_seeds(false);
        // An event that threw may have left surface targets set, so they are reset until none is
        // left, before Clean Up runs.
        while (surface_reset_target()) {
        }
        try {
            // Comes before the context is closed, so that Clean Up events can still free their GPU
            // resources.
            game_end();
        } catch (...) {
            // a Clean Up that throws while the run unwinds must not end the
            // process; the engine's shutdown frees what is left
        }
        if (opened_context_)
            gpu_shutdown();
    }
    RunScope(const RunScope&) = delete;
    RunScope& operator=(const RunScope&) = delete;

private:
    bool opened_context_;
};

} // namespace

std::string deterministic_frame_path(const std::string& output_dir, std::int64_t frame) {
    char name[32];
    // Frame 7 gives frame_00007.png. Numbers above 99999 simply use more digits, and the longest
    // 64-bit value still fits the 32 characters.
    std::snprintf(name, sizeof name, "frame_%05lld.png", static_cast<long long>(frame));
    return output_dir.empty() ? std::string(name) : output_dir + "/" + name;
}

DeterministicResult deterministic_run(const DeterministicConfig& config) {
    check(config);
    // Loaded before the platform is reset or a context opened, so a bad script throws with the
    // engine as it was.
    detail::InputScriptPlayer player(config.input_script.empty() ? InputScript{}
                                                                 : input_script_load(config.input_script));
    std::vector<std::int64_t> capture = config.capture;
    std::sort(capture.begin(), capture.end());

    const bool open_context = !gpu_is_started();
    if (open_context)
        detail::platform_reset();
    platform_set_fixed_step_us(config.step_us);
    if (open_context) {
        GpuConfig gpu;
        gpu.width = config.width;
        gpu.height = config.height;
        gpu.title = "deterministic run";
        gpu.headless = true;
        gpu_startup(gpu);
    }
    // Made only after gpu_startup has returned, so it closes a context that did open. From here
    // on, any exception ends the room.
    RunScope scope(open_context);
    if (open_context)
        detail::audio_use_device(detail::AudioDeviceChoice::none);
    const bool logging = !config.sound_log.empty();
    // Remembered so that a log the caller had switched on stays on after the run; its earlier
    // entries are cleared all the same.
    const bool was_logging = audio_log_enabled();
    if (logging) {
        audio_log_clear();
        audio_log_enable(true);
    }
    // Seeded before the room starts, as its first events may already draw random numbers.
    random_set_seed(config.seed);
    game_start(config.room);

    DeterministicResult result;
    auto next_capture = capture.begin();
    for (std::int64_t frame = 0; frame < config.frames; ++frame) {
        // Queued before the frame runs, so that its events see the input scripted for this same
        // frame.
        player.inject_frame(frame);
        const Surface target = game_frame_on_application_surface(config.clear_colour);
        // With the list sorted, one iterator is enough. For a capture of {5, 2, 5}, it stops at 2,
        // then at the first 5, and the inner loop steps over the second.
        if (next_capture != capture.end() && *next_capture == frame) {
            const std::string path = deterministic_frame_path(config.output_dir, frame);
            // Read from the application surface before it is composited, so the picture does not
            // depend on the window's back buffer.
            if (!surface_save(target, path))
                throw Error("deterministic_run: frame " + std::to_string(frame) + " cannot be written to " + path);
            result.frames.push_back(path);
            while (next_capture != capture.end() && *next_capture == frame) ++next_capture;
        }
        application_surface_composite();
        gpu_present();
        // Counts finished frames, so the first call reports 1 and the last the full number.
        if (config.progress)
            config.progress(frame + 1, config.frames);
    }
    // The room is still running here: scope ends it after the return, so audio calls made by Clean
    // Up events are not in the written log.
    if (logging) {
        audio_log_enable(was_logging);
        const std::string text = audio_log_text();
        if (!detail::write_file(config.sound_log, reinterpret_cast<const std::uint8_t*>(text.data()), text.size()))
            throw Error("deterministic_run: the sound log cannot be written to " + config.sound_log);
        result.sound_log = config.sound_log;
    }
    return result;
}

} // namespace gm
