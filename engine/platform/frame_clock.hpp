#pragma once

#include <cstdint>

namespace gm {

// Microseconds since the platform started (or was reset). It never goes
// back, except where platform_set_fixed_step_us says so, and stops at the
// largest 64-bit count rather than wrapping. With a fixed step, time stands
// still between pumps and each pump advances it by exactly the step, so a
// run of frames reads the same clock every time.
std::int64_t platform_time_us();
// Microseconds between the last two pumps (before the first: 0; at the first:
// since the start). With a fixed step, the step.
std::int64_t platform_frame_delta_us();

// Makes every following pump advance the clock by `step_us` microseconds
// (> 0); 0 returns to real time, continuing from the current clock. Going
// to a fixed step drops the real time since the last pump, so that a run
// set up right after platform_reset starts at exactly 0. A negative step is
// a gm::Error.
void platform_set_fixed_step_us(std::int64_t step_us);
// 0 when the clock follows real time.
std::int64_t platform_fixed_step_us();

} // namespace gm
