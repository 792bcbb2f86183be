#pragma once

// The character skins in the bands of skin_layout.hpp: sprite 13 (two
// looks of the player, one chosen at random) and sprite 16 (frame 0 the
// male zombie, frame 1 the female).

#include "tools/demo_assets/sprite_images.hpp"

namespace demo_assets {

SpriteStrip sprite_skins_player();
SpriteStrip sprite_skins_zombie();

} // namespace demo_assets
