#pragma once

namespace gm {

// Runs once per frame, before the frame reads any input: clears the last
// frame's pressed, released, wheel and resized flags, applies the injected
// events in the order they were queued, then every event SDL has for the
// open window (none when no window is open; SDL's motion is left out once a
// move has been injected), and advances the frame clock.
void platform_pump_events();

} // namespace gm
