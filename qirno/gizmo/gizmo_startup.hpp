#pragma once

namespace qirno::detail {

// Registers the gizmo's programs and palette; builds nothing (the first
// gizmo loads the models).
void gizmo_startup();
// Forgets the shared models and materials.
void gizmo_shutdown();

} // namespace qirno::detail
