#pragma once

// The deterministic mode: the game loop run headless on a fixed clock, a
// fixed random seed and scripted input (deterministic_script.hpp), for a
// given number of frames, writing chosen frames as PNG. The same game, room,
// script and seed give the same frames byte for byte on one machine.
//
// Each frame: the script's input for the frame is queued, the application
// surface becomes the target and is cleared, game_frame runs every event
// (Draw GUI included) into it, and a chosen frame is read back from it and
// written; then it goes to the back buffer. Frames count from 0. The audio
// calls of the run can be logged (engine/audio/audio.hpp) and written as
// text at its end; sound plays on no device, since the run is headless, and
// the log, which follows the game's clock, is the same either way.

#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/math.hpp"

namespace gm {

struct DeterministicConfig {
    int room = 0; // the room the run starts in
    std::int64_t frames = 60;
    std::int64_t step_us = 16667;      // the delta_time of every frame
    std::uint32_t seed = 0;            // random_set_seed before the room starts
    std::string input_script;          // path of the scripted input; empty: none
    std::vector<std::int64_t> capture; // frames written as PNG
    std::string output_dir = ".";      // where they go, as frame_<n>.png (n in 5 digits)
    std::string sound_log;             // path of the audio call log; empty: none
    int width = 320;                   // of the window and the application surface, when the run opens them
    int height = 240;
    double clear_colour = c_black; // the application surface's colour before each frame
    // called after each frame with the frames done and the frames of the
    // run, for a program that shows how far it is; none by default
    std::function<void(std::int64_t done, std::int64_t frames)> progress;
};

// What a run wrote.
struct DeterministicResult {
    std::vector<std::string> frames; // the PNG paths, in frame order
    std::string sound_log;           // the log written, when one was asked for
};

// The longest step a run of `frames` frames may take: its clock, counting
// from 0, reads frames x step at the end and stays a 64-bit count of
// microseconds.
constexpr std::int64_t deterministic_step_us_max(std::int64_t frames) {
    return frames < 1 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::max() / frames;
}

// Runs the game as the configuration says: sets the fixed step and the
// seed, starts `room`, runs the frames and ends the room (Clean Up for
// every instance). The objects and rooms must be registered before.
//
// On an engine without a context the run starts the platform afresh (the
// clock at 0, nothing held), opens a headless context of the configured
// size and closes it after; a run that is to repeat byte for byte starts so
// (after engine_shutdown, the objects and rooms registered again). Under a
// context already open it draws there and leaves it open, and its clock and
// input go on from where they were.
//
// A gm::Error, before any frame runs, for a call from inside the game, a
// room already running, a room that does not exist, fewer than 1 frame, a
// step below 1 us or past deterministic_step_us_max, a captured frame
// outside the run or a bad script; during the run, for a frame that cannot
// be written. The room is ended and a
// context the run opened is closed also when it fails.
DeterministicResult deterministic_run(const DeterministicConfig& config);

// The path of frame `frame` in `output_dir`.
std::string deterministic_frame_path(const std::string& output_dir, std::int64_t frame);

} // namespace gm
