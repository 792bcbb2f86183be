#pragma once

// Every asset the game uses, by the index its data gives it: the game's own
// (data/demo/assets.json and data/demo/shaders.json) and the library's
// built-in images it draws with. Names follow the data's, so a search for
// one finds both.

#include "engine/gm.hpp"

namespace demo {

// ---- the game's sprites ---------------------------------------------------
inline constexpr int sprite_gunfire = 0;       // SprGunfire
inline constexpr int sprite_color_grading = 1; // SprColorGrading
inline constexpr int sprite_zombie_mask = 10;  // SprZombieMask
inline constexpr int sprite_character = 13;    // SprCharacter: two skins
inline constexpr int sprite_dirt = 15;         // SprDirt: colour, normal and smoothness
inline constexpr int sprite_zombie = 16;       // SprZombie: the male and the female skin
inline constexpr int sprite_reticle = 18;      // SprReticle

// ---- the library's built-in sprites ---------------------------------------
inline constexpr int sprite_terrain_grass = 2;     // SprQIRNO_TerrainGrass
inline constexpr int sprite_terrain_splatmap = 3;  // SprQIRNO_TerrainSplatmap
inline constexpr int sprite_terrain_heightmap = 9; // SprQIRNO_TerrainHeightmap
inline constexpr int sprite_terrain_dirt = 14;     // SprQIRNO_TerrainDirt

// ---- sounds ---------------------------------------------------------------
inline constexpr int sound_hit0 = 0;
inline constexpr int sound_hit1 = 1;
inline constexpr int sound_gunshot0 = 2;
inline constexpr int sound_shell0 = 3;
inline constexpr int sound_gunshot1 = 4;
inline constexpr int sound_shell1 = 5;
inline constexpr int sound_shell2 = 6;
inline constexpr int sound_shell3 = 7;
inline constexpr int sound_footstep0 = 8;
inline constexpr int sound_gunshot2 = 9;
inline constexpr int sound_footstep1 = 10;
inline constexpr int sound_swing0 = 11;
inline constexpr int sound_footstep2 = 12;
inline constexpr int sound_footstep3 = 13;
inline constexpr int sound_footstep4 = 14;
inline constexpr int sound_footstep5 = 15;
inline constexpr int sound_shell4 = 16;
inline constexpr int sound_shell5 = 17;
inline constexpr int sound_footstep6 = 18;
inline constexpr int sound_footstep7 = 19;
inline constexpr int sound_gunshot3 = 20;
inline constexpr int sound_footstep8 = 21;
inline constexpr int sound_punch0 = 22;
inline constexpr int sound_footstep9 = 23;
inline constexpr int sound_shell6 = 24;
inline constexpr int sound_shell7 = 25;
inline constexpr int sound_gunshot4 = 26;

// ---- fonts ----------------------------------------------------------------
inline constexpr gm::Font font_medium{0};
inline constexpr gm::Font font_large{1};
inline constexpr gm::Font font_small{2};

// ---- shaders --------------------------------------------------------------
inline constexpr gm::Shader shader_zombie{18};       // ShZombie: lit, dissolving
inline constexpr gm::Shader shader_zombie_depth{15}; // ShZombieDepth

// Frame `frame` of the sprite asset `sprite`.
inline gm::Texture sprite_texture(int sprite, int frame) {
    return gm::sprite_get_texture(gm::sprite_asset(sprite), frame);
}

} // namespace demo
