#pragma once

// The whole game played from its start room in the deterministic mode, with
// an observer in the demo and game-over rooms that writes down what changed
// in each frame: the room, the player's state, health and ammunition, each
// zombie's state, the kills, the wave and the time bonus.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/gpu/context.hpp"

namespace playthrough_test {

struct Playthrough {
    // "<frame> <what> <value>" lines, in frame order.
    std::vector<std::string> trace;
    std::string soundLog;
    // The captured frames, as PNG bytes, in capture order.
    std::vector<std::vector<std::uint8_t>> frames;
    double score = 0;
    double scoreBonus = 0;
    int room = -1;
};

struct PlaythroughRun {
    std::string script; // the input script's text
    std::int64_t frames = 0;
    std::uint32_t seed = 0;
    std::vector<std::int64_t> capture;
    int width = 320;
    int height = 180;
    gm::GpuDeviceKind device = gm::GpuDeviceKind::null;
    // a line per frame with the actors' places, for working out a script
    bool verbose = false;
};

// Starts the engine and the library afresh, plays, and shuts both down.
Playthrough play(const PlaythroughRun& run);

// The trace without its frame numbers.
std::vector<std::string> events(const Playthrough& result);

} // namespace playthrough_test
