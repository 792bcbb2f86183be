#pragma once

namespace gm {

// Destroys the engine's state: the graphics context with every GPU object,
// the window, input state and frame clock, every buffer, data structure,
// sprite and open text file, the audio device with every voice, pending
// async requests (loads not yet done are dropped, every save asked for is
// written first, one that failed is said on the debug output; no completion
// event is delivered, the worker thread is joined), hooks and overridden
// settings. Harmless when
// nothing was made; the next engine call starts a fresh state, with ids
// counting from 0 again, so handles kept from before may then name new
// resources. Destroying a handle after the shutdown does nothing.
void engine_shutdown();

} // namespace gm
