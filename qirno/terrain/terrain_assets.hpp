#pragma once

#include "engine/gpu/shader.hpp"

namespace qirno::detail {

// The programs of QIRNO/terrain.json by the index it gives each.
inline constexpr gm::Shader program_terrain{13};
inline constexpr gm::Shader program_terrain_unlit{26};
inline constexpr gm::Shader program_splatmap_index{4};

// Its sprites by their asset index.
inline constexpr int sprite_terrain_heightmap = 9; // SprQIRNO_TerrainHeightmap
inline constexpr int sprite_terrain_splatmap = 3;  // SprQIRNO_TerrainSplatmap
inline constexpr int sprite_terrain_grass = 2;     // SprQIRNO_TerrainGrass
inline constexpr int sprite_terrain_dirt = 14;     // SprQIRNO_TerrainDirt

// The terrain's programs (above, listed in data/QIRNO/terrain.json) and its
// sprites, made in code with fixed seeds:
//
//   index  content (RGBA8)                              used as
//   9      256 x 256 grey hills, opaque                 the default heightmap
//   3      256 x 256: red and green mark two regions    the default splatmap (layers 1, 2)
//   2      64 x 64 grass, 2 frames                      a layer: base colour, then normal
//                                                       with smoothness
//   14     64 x 64 dirt, 2 frames                       the same
//
// Sprite 17, which the bake stretches over its surface, is the materials
// folder's opaque white.
void terrain_register_assets();

} // namespace qirno::detail
