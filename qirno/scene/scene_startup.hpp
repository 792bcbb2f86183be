#pragma once

namespace qirno::detail {

// Creates the camera and lighting globals with their start-up values; does
// nothing when they exist.
void scene_startup();
// Drops them.
void scene_shutdown();

} // namespace qirno::detail
