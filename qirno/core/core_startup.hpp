#pragma once

namespace qirno::detail {

// Makes the core services' state when there is none: the pending buffer-load
// and image-load request maps (empty) and the current-renderer slot (empty).
// A state already made stays as it is.
void core_startup();

// Deletes the buffers of pending loads (their events, when they come, are
// ignored) and releases the core state, so the next use starts as a fresh
// process would.
void core_shutdown();

} // namespace qirno::detail
