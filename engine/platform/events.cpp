/*
 * Feeds scripted input, then the window system's, into one shared state before stepping the clock.
 */
#include "engine/platform/events.hpp"

#include "engine/platform/frame_clock.hpp"
#include "engine/platform/input_events.hpp"
#include "engine/platform/sdl_input.hpp"

namespace gm {

void platform_pump_events() {
    auto& state = detail::platform_state();
    detail::begin_input_frame(state);
    for (const detail::InputEvent& event : state.injected) detail::apply_injected_event(state, event);
    // Cleared after applying, so the next pump does not replay these events.
    state.injected.clear();
    if (state.window)
        detail::drain_sdl_events(state);
    detail::advance_frame_clock(state);
}

} // namespace gm
