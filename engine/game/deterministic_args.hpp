#pragma once

// The deterministic mode's command-line options, for any program that runs
// the game: with --deterministic, it runs headless as the options below say
// (deterministic.hpp), otherwise as it always does. Each is read through the
// shared command line (engine/core/command_line.hpp), so --frames 60 and
// --frames=60 are the same.
//
//   --deterministic      the switch itself (=0 leaves it off)
//   --frames=N           frames to run (60)
//   --seed=N             the random seed (0)
//   --step-us=N          delta_time of each frame in microseconds (16667)
//   --room=N             the room to start in (0)
//   --input=PATH         the input script (none)
//   --capture=N,N,...    frames to write as PNG (none)
//   --out=DIR            where the frames go (.)
//   --sound-log=PATH     the audio call log, written at the end (none)
//   --size=WxH           the window and application surface (320x240)
//
// A program whose own run differs (other defaults, rooms it names, the mode
// on without the switch) says so through DeterministicProgram, and its help
// then shows what it runs.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/command_line.hpp"
#include "engine/game/deterministic.hpp"

namespace gm {

// The largest surface the mode opens: a side of at most 16384 and 8,388,608
// pixels in all (3840 x 2160 fits), so that a frame's surfaces (some 60
// bytes a pixel in the demo, measured) stay within about half a gigabyte
// rather than growing past the machine's memory.
inline constexpr int deterministic_side_max = 16384;
inline constexpr std::int64_t deterministic_pixels_max = 8'388'608;

// A program's own deterministic run, as its help shows it and its command
// line reads it. The plain one is the engine's run listed above.
struct DeterministicProgram {
    // What an option that is not given leaves: frames, seed, step, room,
    // size and output folder (relative to the folder the program started
    // in). The capture and the input script are not taken from here.
    DeterministicConfig defaults;
    // The help's words for what runs when --capture or --input is not
    // given; a program with a default of its own fills it in after reading.
    std::string capture_default = "none";
    std::string input_default = "none";
    // The rooms by index; when there are any, --help lists them and --room
    // takes no other. None: any index, which the run checks as it starts.
    std::vector<std::string> rooms;
    // Whether there is a room to choose: a program that plays one room of
    // its own has no --room, rather than one it would take and ignore.
    bool room_choice = true;
    // Put before the help of each of the mode's options, to say when they
    // apply ("headless: ").
    std::string applies;
    // The help of the switch itself.
    std::string switch_help = "run headless on a fixed clock, seed and script (off)";
    // The mode runs without the switch (a program that has no display), so
    // its options need none.
    bool without_switch = false;
};

// Adds the mode's options to a program's command line.
void deterministic_options(CommandLine& line);
void deterministic_options_for(CommandLine& line, const DeterministicProgram& program);

// The configuration the values give; none without --deterministic (unless
// the program runs the mode without it). Every value is checked here,
// before any work: a missing or malformed one, a size past the bound, a
// room the program does not have, an input script that cannot be read, an
// output folder that cannot be made or written, or one of the options
// without --deterministic is a CommandLineError quoting the whole argument.
// The paths come back absolute, against the folder the program started in.
std::optional<DeterministicConfig> deterministic_config_from(const CommandLineValues& values,
                                                             const DeterministicProgram& program = {});

} // namespace gm
