#pragma once

namespace qirno::detail {

// Makes the resources folder's state when there is none and registers
// QIRNO_Sprite for the image extensions ".png", ".gif", ".jpg" and ".jpeg".
// A state already made stays as it is.
void resources_startup();

// Releases the resources state: every folder's factories and hooks are
// forgotten until their start-up registers them again.
void resources_shutdown();

} // namespace qirno::detail
