#pragma once

namespace qirno::detail {

// Registers the particle texture, and the particle shaders and materials by
// name. Does nothing when the folder has started already.
void particles_startup();
// Forgets the built-in particle resources; the registries that hold them
// are emptied by their own folders' shutdowns.
void particles_shutdown();
bool particles_started();

// Lists the particle programs and registers the particle texture, sprite 11.
void particles_register_assets();

} // namespace qirno::detail
