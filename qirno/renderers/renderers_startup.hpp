#pragma once

namespace qirno::detail {

// Makes the renderers' shared state when there is none (the ambient
// occlusion noise and kernel) and lists their programs.
void renderers_startup();
// Releases what the state holds of the engine and drops it.
void renderers_shutdown();

} // namespace qirno::detail
