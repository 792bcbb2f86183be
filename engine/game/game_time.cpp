/*
 * Turns the platform clock's microsecond counts into the delta and whole-millisecond readings
 * games use.
 */
#include "engine/game/game_time.hpp"

#include "engine/platform/frame_clock.hpp"

namespace gm {

double delta_time() { return static_cast<double>(platform_frame_delta_us()); }

std::int64_t current_time() { return platform_time_us() / 1000; }

} // namespace gm
