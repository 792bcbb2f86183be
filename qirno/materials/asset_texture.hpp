#pragma once

#include "engine/gpu/texture.hpp"

namespace qirno::detail {

// The texture of sub-image 0 of a sprite asset of the game data (4, 5, 6, 8,
// 17, ...); a QIRNO_Exception for an index without one.
gm::Texture material_asset_texture(int asset);

} // namespace qirno::detail
