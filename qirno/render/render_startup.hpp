#pragma once

namespace qirno::detail {

// Makes the render folder's state when there is none (the current pass
// Forward, an empty queue list) and gives the materials folder its way to
// the current pass and to the queues. A state already made stays as it is.
void render_startup();

// Releases the render state.
void render_shutdown();
// Whether the state exists, for code that must not make it (destructors).
bool render_started();

} // namespace qirno::detail
