#pragma once

namespace qirno::detail {

// Creates the current-shader slot, the registry and the global uniforms,
// then runs the vertex-texture-fetch probe once and logs its answer when a
// graphics layer is up; does nothing once the probe has answered. The state
// alone is made by its accessor on first use.
void shaders_startup();
// Deletes the sprites it made and drops the state.
void shaders_shutdown();

} // namespace qirno::detail
