#pragma once

namespace qirno::detail {

// Makes the terrain folder's state when there is none, registers its
// built-in programs and sprites, and builds and registers the terrain's
// shaders and materials. A state already made stays as it is.
void terrain_startup();
// Releases the terrain state (the queue, the shaders and the materials).
void terrain_shutdown();

} // namespace qirno::detail
