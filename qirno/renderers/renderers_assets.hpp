#pragma once

namespace qirno::detail {

// The renderers folder's sprite by its asset index.
inline constexpr int sprite_color_grading_identity = 7; // SprQIRNO_ColorGradingIdentity

// The renderers folder's built-in assets: its programs (the library manifest
// QIRNO/renderers.json in the data folder: post-processing, FXAA and SSAO)
// and sprite 7, the identity colour-grading table. Repeating it changes
// nothing.
void renderers_register_assets();

} // namespace qirno::detail
