#pragma once

// The game data's sprites that the library names by asset index, made in
// code: the engine numbers sprites as it makes them, so the library keeps
// its own table from asset index to sprite.
//
//   index  content (RGBA8)                         used as
//   4      (59, 59, 59, 255)                       default specular colour: a dielectric's
//                                                  reflectance of 4 % once decoded from sRGB
//   5      opaque white                            no ambient occlusion; the probe's texture
//   6      (128, 128, 255, 128)                    a flat normal with smoothness 0.5
//   7      256 x 16, 16 slices of 16 x 16          identity colour-grading table: slice = blue,
//                                                  column in the slice = red, row = green
//   8      transparent black                       no image-based light, no lightmap, no
//                                                  subsurface, no emission
//   17     opaque white                            the default base texture

#include "engine/core/sprite.hpp"

namespace qirno::detail {

// The sprite of a built-in asset index, made on first use and deleted by the
// shaders folder's shutdown; an index without such a sprite is a
// QIRNO_Exception naming it.
gm::Sprite qirno_sprite_asset(int index);

} // namespace qirno::detail
