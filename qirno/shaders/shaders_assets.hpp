#pragma once

namespace qirno::detail {

// The shaders folder's built-in assets: its programs (the library manifest
// QIRNO/shaders.json in the data folder, read with the others on first use)
// and the sprites 5 (opaque white) and 8 (transparent black). Repeating it
// changes nothing.
void shaders_register_assets();

} // namespace qirno::detail
