#pragma once

namespace qirno::detail {

// Makes the materials folder's state when there is none and gives models
// their default material and the resource manager its way to material files.
// A state already made stays as it is.
void materials_startup();

// Sets the global lightmap and registers the built-in shaders and materials
// by name, the sky material among them, which builds them. Runs once the
// render folder has started, as the materials need its queues.
void materials_register_builtins();

// Ends the current material, frees the bake surface and releases the state,
// so the built-in objects are made anew after the next start-up.
void materials_shutdown();

} // namespace qirno::detail
