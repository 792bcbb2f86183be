#include "engine/game/deterministic_args.hpp"

#include "engine/core/asset_files.hpp"
#include "engine/core/error.hpp"
#include "engine/game/deterministic_script.hpp"

#include <limits>
#include <string>

namespace gm {

namespace {

constexpr const char* mode_options[] = {"frames",  "seed", "step-us",   "room", "input",
                                        "capture", "out",  "sound-log", "size"};

} // namespace

void deterministic_options(CommandLine& line) {
    line.flag("deterministic", "run headless on a fixed clock, seed and script (off)")
        .option("frames", "N", "frames to run (60)")
        .option("seed", "N", "the random seed, 0 to 4294967295 (0)")
        .option("step-us", "N", "delta_time of each frame in microseconds (16667)")
        .option("room", "N", "the room to start in (0)")
        .option("input", "PATH", "the input script (none)")
        .option("capture", "N,N,...", "frames to write as PNG (none)")
        .option("out", "DIR", "where the frames go, made if missing (.)")
        .option("sound-log", "PATH", "the audio call log, written at the end (none)")
        .option("size", "WxH", "the window and application surface (320x240)")
        .note("--size takes at most " + std::to_string(deterministic_max_side) + " pixels a side and " +
              std::to_string(deterministic_max_pixels) +
              " in all (3840x2160 fits),\nso that the surfaces of a frame (some 60 bytes a pixel in the demo) "
              "stay within about half a\ngigabyte.");
}

std::optional<DeterministicConfig> deterministic_config_from(const CommandLineValues& values) {
    if (!values.has("deterministic")) {
        for (const char* name : mode_options)
            if (values.has(name))
                throw CommandLineError("--" + std::string(name) + " needs --deterministic");
        return std::nullopt;
    }
    constexpr std::int64_t most = std::numeric_limits<std::int64_t>::max();
    DeterministicConfig config;
    if (const auto v = values.value("frames"))
        config.frames = command_line_whole("--frames", *v, 1, most);
    if (const auto v = values.value("seed"))
        config.seed =
            static_cast<std::uint32_t>(command_line_whole("--seed", *v, 0, std::numeric_limits<std::uint32_t>::max()));
    if (const auto v = values.value("step-us"))
        config.step_us = command_line_whole("--step-us", *v, 1, most);
    // the clock reads frames x step at the end of the run, and must not wrap
    if (config.step_us > deterministic_step_us_max(config.frames))
        throw CommandLineError("\"--step-us=" + std::to_string(config.step_us) + "\" is too long a step for " +
                               std::to_string(config.frames) + " frames: the clock would pass " + std::to_string(most) +
                               " us; at most " + std::to_string(deterministic_step_us_max(config.frames)) +
                               " us a step");
    if (const auto v = values.value("room"))
        config.room = static_cast<int>(command_line_whole("--room", *v, 0, std::numeric_limits<int>::max()));
    if (const auto v = values.value("capture")) {
        for (std::size_t start = 0;;) {
            const std::size_t comma = v->find(',', start);
            try {
                config.capture.push_back(
                    command_line_whole("--capture", std::string_view(*v).substr(start, comma - start), 0, most));
            } catch (const CommandLineError&) {
                throw CommandLineError("\"--capture=" + *v + "\" is not a list of frame numbers, each from 0");
            }
            if (config.capture.back() >= config.frames)
                throw CommandLineError("\"--capture=" + *v + "\" names frame " + std::to_string(config.capture.back()) +
                                       ", past the last of " + std::to_string(config.frames) + " frames");
            if (comma == std::string::npos)
                break;
            start = comma + 1;
        }
    }
    if (const auto v = values.value("size")) {
        const PictureSize size = command_line_size("--size", *v, deterministic_max_side, deterministic_max_pixels);
        config.width = size.width;
        config.height = size.height;
    }
    if (const auto v = values.value("input")) {
        config.input_script = command_line_input_file("--input", *v);
        try {
            detail::asset_file_check("input script", config.input_script, input_script_bytes_max);
        } catch (const Error& e) {
            throw CommandLineError("\"--input=" + *v + "\" is refused: " + e.what());
        }
    }
    if (const auto v = values.value("sound-log"))
        config.sound_log = command_line_output_file("--sound-log", *v, "");
    config.output_dir = command_line_output_folder("--out", values.value("out").value_or("."));
    return config;
}

} // namespace gm
