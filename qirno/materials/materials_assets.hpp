#pragma once

namespace qirno::detail {

// The materials folder's sprites by their asset index.
inline constexpr int sprite_default_specular = 4; // SprQIRNO_DefaultSpecular
inline constexpr int sprite_default_normal = 6;   // SprQIRNO_DefaultNormal
inline constexpr int sprite_default_base = 17;    // SprQIRNO_DefaultBase

// The materials folder's built-in sprites: 4 (the default specular colour),
// 6 (a flat normal with smoothness 0.5) and 17 (the default base texture).
// Repeating it changes nothing.
void materials_register_assets();

} // namespace qirno::detail
