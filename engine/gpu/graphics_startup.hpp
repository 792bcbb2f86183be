#pragma once

// The modules' parts of gpu_startup and gpu_shutdown.

namespace gm::detail {

// Builds the programs of the asset manifest and makes the application
// surface, on the device just made.
void graphics_startup();
// Frees every module's GPU objects on the device about to go, and forgets
// their ids, so that a later context makes them again.
void graphics_shutdown();

// Module parts, run by the two above.
void shaders_startup();
void surfaces_startup();
void draw_shutdown();
void fonts_shutdown();
void textures_shutdown();
void surfaces_shutdown();
void vertex_submit_shutdown();
void shaders_shutdown();

} // namespace gm::detail
