#pragma once

// The deterministic mode's command-line switch, for any program that runs
// the game: with --deterministic among its arguments, it runs headless as
// the flags below say (deterministic.hpp), otherwise as it always does.
//
//   --deterministic      the switch itself
//   --frames=N           frames to run (60)
//   --seed=N             the random seed (0)
//   --step-us=N          delta_time of each frame in microseconds (16667)
//   --room=N             the room to start in (0)
//   --input=PATH         the input script (none)
//   --capture=N,N,...    frames to write as PNG (none)
//   --out=DIR            where the frames go (.)
//   --sound-log=PATH     the audio call log, written at the end (none)
//   --size=WxH           the window and application surface (320x240)

#include <optional>

#include "engine/game/deterministic.hpp"

namespace gm {

// The configuration the arguments give; none without --deterministic.
// Arguments that are not the mode's flags are left for the program. A flag
// of the mode with a missing or malformed value (or one of the others
// without --deterministic) is a gm::Error naming the flag.
std::optional<DeterministicConfig> deterministic_config_from_args(int argc, const char* const* argv);

} // namespace gm
