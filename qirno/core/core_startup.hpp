#pragma once

namespace qirno::detail {

// Makes the core services' state (qirno/core/core_state.hpp) when there is
// none: the pending request maps and the current-renderer slot, all empty.
// A state already made stays as it is.
void core_startup();

// Deletes the buffers of pending loads (their events, when they come, are
// ignored) and releases the core state, so the next use starts as a fresh
// process would.
void core_shutdown();

} // namespace qirno::detail
