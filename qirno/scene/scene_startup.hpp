#pragma once

namespace qirno::detail {

// Creates the camera and lighting globals with their start-up values when
// there are none.
void scene_startup();
// Drops them.
void scene_shutdown();

} // namespace qirno::detail
