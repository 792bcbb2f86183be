#pragma once

// The game's clock, on the platform's frame clock. The target speed
// (game_get_speed, game_set_speed) is in engine/core/math.hpp.

#include <cstdint>

#include "engine/core/math.hpp"

namespace gm {

// Microseconds between the last two frames, from the platform's frame
// clock (fixed when platform_set_fixed_step_us set a step).
double delta_time();
// Whole milliseconds since the platform's clock started.
std::int64_t current_time();

} // namespace gm
