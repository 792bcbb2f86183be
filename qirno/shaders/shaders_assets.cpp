/*
 * Adds the shader manifest, then registers two 4 x 4 sprites as callbacks that build their pixels
 * when called, so no image is made here.
 */
#include "qirno/shaders/shaders_assets.hpp"

#include "qirno/shaders/sprite_assets.hpp"

#include "engine/core/asset_manifest.hpp"

namespace qirno::detail {

void shaders_register_assets() {
    gm::detail::asset_manifest_add_library("QIRNO/shaders.json");
    qirno_sprite_asset_register(sprite_white, "SprQIRNO_White", [] {
        return qirno_sprite_image_solid(4, {255, 255, 255, 255});
    });
    qirno_sprite_asset_register(sprite_black, "SprQIRNO_Black", [] {
        return qirno_sprite_image_solid(4, {0, 0, 0, 0});
    });
}

} // namespace qirno::detail
