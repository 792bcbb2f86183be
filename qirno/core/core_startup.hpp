#pragma once

namespace qirno::detail {

// Creates the core services' global state, in the library's order: the
// pending buffer-load and image-load request maps (empty), the current-
// renderer slot (empty), then the debug line vertex buffer.
void core_startup();

} // namespace qirno::detail
