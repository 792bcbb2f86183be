/*
 * Turns a sprite asset index into the texture of its first sub-image.
 */
#include "qirno/materials/asset_texture.hpp"

#include "qirno/shaders/sprite_assets.hpp"

namespace qirno::detail {

gm::Texture material_asset_texture(int asset) { return gm::sprite_get_texture(qirno_sprite_asset(asset), 0); }

} // namespace qirno::detail
