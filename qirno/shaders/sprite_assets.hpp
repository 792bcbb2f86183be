#pragma once

// The game data's sprites that the library names by asset index, made in
// code and registered in the engine's asset registry by the folder that owns
// each (shaders: 5 and 8, materials: 4, 6 and 17, renderers: 7), whose
// *_assets header names its indices: the engine numbers sprites as it makes
// them, so the library keeps its own table from asset index to sprite.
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

#include <array>
#include <cstdint>
#include <functional>
#include <string>

namespace qirno::detail {

// A size x size image of one colour.
gm::detail::SpriteImage qirno_sprite_image_solid(int size, std::array<std::uint8_t, 4> rgba);

// Registers a built-in sprite asset made by make on first use; the same
// index and name again changes nothing, another name at a used index is a
// gm::Error naming both.
void qirno_sprite_asset_register(int index, const std::string& name, std::function<gm::detail::SpriteImage()> make);

// The sprite of a built-in asset index, made on first use and deleted by the
// shaders folder's shutdown; an index that no folder registered (every
// folder registers its own at start-up) is a QIRNO_Exception naming it.
gm::Sprite qirno_sprite_asset(int index);

} // namespace qirno::detail
