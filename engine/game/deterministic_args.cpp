/*
 * Registers the options of a deterministic run on a command line and turns the values read from it
 * into a DeterministicConfig. Both halves take a DeterministicProgram, whose defaults supply the
 * numbers in the help and the fields that an option leaves out, so they agree only when given the
 * same one. Reading copies those defaults and then overrides them option by option; the frame
 * count comes first because the checks on the step and the captures depend on it.
 */
#include "engine/game/deterministic_args.hpp"

#include "engine/core/asset_files.hpp"
#include "engine/core/error.hpp"
#include "engine/game/deterministic_script.hpp"

#include <limits>
#include <string>
#include <vector>

namespace gm {

namespace {

// Names refused while the mode is off. They match the options registered in
// deterministic_options_for, so one added there belongs here too, or giving it without the switch
// raises no error.
constexpr const char* mode_options[] = {"frames",  "seed", "step-us",   "room", "input",
                                        "capture", "out",  "sound-log", "size"};

// "0 RmStart, 1 RmDemo or 2 RmGameOver"
std::string room_list(const std::vector<std::string>& rooms) {
    std::string list;
    // The first entry is tested before the last, so a single room gets no separator; two give "0 A
    // or 1 B".
    for (std::size_t i = 0; i < rooms.size(); ++i)
        list += (i == 0 ? "" : i + 1 == rooms.size() ? " or " : ", ") + std::to_string(i) + " " + rooms[i];
    return list;
}

int room_from(const std::string& value, const std::vector<std::string>& rooms) {
    if (rooms.empty())
        return static_cast<int>(command_line_whole("--room", value, 0, std::numeric_limits<int>::max()));
    try {
        // Three rooms give the range 0 to 2. The empty list has been dealt with above, so the
        // upper bound is at least 0.
        return static_cast<int>(command_line_whole("--room", value, 0, static_cast<std::int64_t>(rooms.size()) - 1));
    } catch (const CommandLineError&) {
        throw CommandLineError("\"--room=" + value + "\" is not one of the rooms: " + room_list(rooms));
    }
}

} // namespace

void deterministic_options(CommandLine& line) { deterministic_options_for(line, {}); }

void deterministic_options_for(CommandLine& line, const DeterministicProgram& program) {
    const DeterministicConfig& run = program.defaults;
    const std::string& when = program.applies;
    // Stays empty without room names, so the help of --room then goes straight on to its default.
    const std::string rooms = program.rooms.empty() ? "" : ": " + room_list(program.rooms);
    line.flag("deterministic", program.switch_help)
        .option("frames", "N", when + "frames to run (" + std::to_string(run.frames) + ")")
        .option("seed", "N", when + "the random seed, 0 to 4294967295 (" + std::to_string(run.seed) + ")")
        .option("step-us", "N",
                when + "delta_time of each frame in microseconds (" + std::to_string(run.step_us) + ")");
    if (program.room_choice)
        line.option("room", "N", when + "the room to start in" + rooms + " (" + std::to_string(run.room) + ")");
    line.option("input", "PATH", when + "the input script (" + program.input_default + ")")
        .option("capture", "N,N,...", when + "frames to write as PNG (" + program.capture_default + ")")
        .option("out", "DIR", when + "where the frames go, made if missing (" + run.output_dir + ")")
        .option("sound-log", "PATH", when + "the audio call log, written at the end (none)")
        .option("size", "WxH",
                when + "the window and application surface (" + std::to_string(run.width) + "x" +
                    std::to_string(run.height) + ")")
        .note("--size takes at most " + std::to_string(deterministic_side_max) + " pixels a side and " +
              std::to_string(deterministic_pixels_max) +
              " in all (3840x2160 fits),\nso that the surfaces of a frame (some 60 bytes a pixel in the demo) "
              "stay within about half a\ngigabyte.");
}

std::optional<DeterministicConfig> deterministic_config_from(const CommandLineValues& values,
                                                             const DeterministicProgram& program) {
    if (!values.on("deterministic") && !program.without_switch) {
        for (const char* name : mode_options)
            if (values.has(name))
                throw CommandLineError("--" + std::string(name) + " needs --deterministic");
        return std::nullopt;
    }
    constexpr std::int64_t most = std::numeric_limits<std::int64_t>::max();
    DeterministicConfig config = program.defaults;
    // A program with a capture list, script or sound log of its own has to set it on the returned
    // config: the copies from its defaults are dropped here.
    config.capture.clear();
    config.input_script.clear();
    config.sound_log.clear();
    if (const auto v = values.value("frames"))
        config.frames = command_line_whole("--frames", *v, 1, most);
    if (const auto v = values.value("seed"))
        config.seed =
            static_cast<std::uint32_t>(command_line_whole("--seed", *v, 0, std::numeric_limits<std::uint32_t>::max()));
    // The limit below is tested on the final pair, so a large --frames with the default step can
    // be refused as well.
    if (const auto v = values.value("step-us"))
        config.step_us = command_line_whole("--step-us", *v, 1, most);
    // the clock reads frames x step at the end of the run, and must not wrap
    if (config.step_us > deterministic_step_us_max(config.frames))
        throw CommandLineError("\"--step-us=" + std::to_string(config.step_us) + "\" is too long a step for " +
                               std::to_string(config.frames) + " frames: the clock would pass " + std::to_string(most) +
                               " us; at most " + std::to_string(deterministic_step_us_max(config.frames)) +
                               " us a step");
    if (const auto v = values.value("room"))
        config.room = room_from(*v, program.rooms);
    if (const auto v = values.value("capture")) {
        // For "5,12" the first pass takes "5" and moves start to 2; the second finds no comma, and
        // substr cuts the oversized length down to "12". Numbers stay in the order typed, repeats
        // included.
        for (std::size_t start = 0;;) {
            const std::size_t comma = v->find(',', start);
            try {
                config.capture.push_back(
                    command_line_whole("--capture", std::string_view(*v).substr(start, comma - start), 0, most));
            } catch (const CommandLineError&) {
                throw CommandLineError("\"--capture=" + *v + "\" is not a list of frame numbers, each from 0");
            }
            // Frames count from 0, so a run of 60 takes 59 at most.
            if (config.capture.back() >= config.frames)
                throw CommandLineError("\"--capture=" + *v + "\" names frame " + std::to_string(config.capture.back()) +
                                       ", past the last of " + std::to_string(config.frames) + " frames");
            if (comma == std::string::npos)
                break;
            start = comma + 1;
        }
    }
    if (const auto v = values.value("size")) {
        // The side limit alone would admit 16384x16384, which is 268,435,456 pixels, hence the
        // second limit on the total.
        const PictureSize size = command_line_size("--size", *v, deterministic_side_max, deterministic_pixels_max);
        config.width = size.width;
        config.height = size.height;
    }
    if (const auto v = values.value("input")) {
        config.input_script = command_line_input_file("--input", *v);
        try {
            // Uses the byte limit that input_script_load reads with. The script's lines are not
            // parsed here, so a malformed one shows up only when the script is loaded.
            detail::asset_file_check("input script", config.input_script, input_script_bytes_max);
        } catch (const Error& e) {
            throw CommandLineError("\"--input=" + *v + "\" is refused: " + e.what());
        }
    }
    if (const auto v = values.value("sound-log"))
        config.sound_log = command_line_output_file("--sound-log", *v, "");
    // Runs for the default folder too, and last, so a value refused above ends the call before the
    // folder is touched.
    config.output_dir = command_line_output_folder("--out", values.value("out").value_or(program.defaults.output_dir));
    return config;
}

} // namespace gm
