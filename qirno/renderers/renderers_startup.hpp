#pragma once

namespace qirno::detail {

// Creates the renderers' shared state; does nothing when it exists.
void renderers_startup();
// Releases what the state holds of the engine and drops it.
void renderers_shutdown();
// Whether the state exists, for code that must not make it (destructors).
bool renderers_started();

} // namespace qirno::detail
