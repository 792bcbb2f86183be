#include "engine/platform/frame_clock.hpp"

#include <limits>
#include <string>

#include "engine/core/error.hpp"
#include "engine/platform/input_events.hpp"
#include "engine/platform/platform_state.hpp"

namespace gm {
namespace {

std::int64_t real_us_since(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - since).count();
}

// The clock stands at its largest reading rather than wrapping to the past.
std::int64_t later(std::int64_t time_us, std::int64_t delta_us) {
    std::int64_t sum;
    return __builtin_add_overflow(time_us, delta_us, &sum) ? std::numeric_limits<std::int64_t>::max() : sum;
}

} // namespace

namespace detail {

void advance_frame_clock(PlatformState& state) {
    const auto now = std::chrono::steady_clock::now();
    state.frame_delta_us = state.fixed_step_us
                               ? state.fixed_step_us
                               : std::chrono::duration_cast<std::chrono::microseconds>(now - state.frame_real).count();
    state.frame_time_us = later(state.frame_time_us, state.frame_delta_us);
    // kept in fixed mode too, so that going back to real time does not count
    // the fixed frames' real duration a second time
    state.frame_real = now;
}

} // namespace detail

std::int64_t platform_time_us() {
    const auto& state = detail::platform_state();
    if (state.fixed_step_us)
        return state.frame_time_us;
    return later(state.frame_time_us, real_us_since(state.frame_real));
}

std::int64_t platform_frame_delta_us() { return detail::platform_state().frame_delta_us; }

void platform_set_fixed_step_us(std::int64_t step_us) {
    if (step_us < 0)
        throw Error("platform_set_fixed_step_us: step " + std::to_string(step_us) + " us is negative");
    auto& state = detail::platform_state();
    if (state.fixed_step_us && !step_us)
        state.frame_real = std::chrono::steady_clock::now();
    state.fixed_step_us = step_us;
}

std::int64_t platform_fixed_step_us() { return detail::platform_state().fixed_step_us; }

} // namespace gm
