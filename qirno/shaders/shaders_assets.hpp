#pragma once

#include "engine/gpu/shader.hpp"

namespace qirno::detail {

// The programs of QIRNO/shaders.json by the index it gives each, named as it
// names them: the default shaders' (lit, unlit, lightmapped, sprite), the
// depth and instance-id programs for each vertex format, the sky's and the
// vertex-texture-fetch probe's.
inline constexpr gm::Shader program_default{27};
inline constexpr gm::Shader program_default_animated{1};
inline constexpr gm::Shader program_default_batched{11};
inline constexpr gm::Shader program_default_unlit{9};
inline constexpr gm::Shader program_default_unlit_animated{22};
inline constexpr gm::Shader program_default_unlit_batched{3};
inline constexpr gm::Shader program_default_lightmap{21};
inline constexpr gm::Shader program_default_sprite{2};
inline constexpr gm::Shader program_depth{20};
inline constexpr gm::Shader program_depth_animated{23};
inline constexpr gm::Shader program_depth_batched{32};
inline constexpr gm::Shader program_depth_lightmap{5};
inline constexpr gm::Shader program_instance_id{10};
inline constexpr gm::Shader program_instance_id_animated{7};
inline constexpr gm::Shader program_instance_id_batched{30};
inline constexpr gm::Shader program_instance_id_lightmap{31};
inline constexpr gm::Shader program_sky{17};
inline constexpr gm::Shader program_vtf_test{6};

// The shaders folder's sprites by their asset index.
inline constexpr int sprite_white = 5; // SprQIRNO_White
inline constexpr int sprite_black = 8; // SprQIRNO_Black

// The shaders folder's built-in assets: its programs (the library manifest
// QIRNO/shaders.json in the data folder, read with the others on first use)
// and the sprites 5 (opaque white) and 8 (transparent black). Repeating it
// changes nothing.
void shaders_register_assets();

} // namespace qirno::detail
