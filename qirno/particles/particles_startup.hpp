#pragma once

namespace qirno::detail {

// Registers the particle texture, and the particle shaders and materials by
// name.
void particles_startup();
// Forgets the built-in particle resources; the registries that hold them
// are emptied by their own folders' shutdowns.
void particles_shutdown();

} // namespace qirno::detail
