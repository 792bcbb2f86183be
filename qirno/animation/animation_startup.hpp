#pragma once

namespace qirno::detail {

// Makes the animation folder's state when there is none and registers
// QIRNO_Animation with the resource manager for ".qianim" files.
void animation_startup();

// Releases the animation state (the shared walk stack).
void animation_shutdown();

} // namespace qirno::detail
