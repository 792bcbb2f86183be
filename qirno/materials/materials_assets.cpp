/*
 * Ties three sprite indices to their names and to functions that each make a single-colour image.
 */
#include "qirno/materials/materials_assets.hpp"

#include "qirno/shaders/sprite_assets.hpp"

namespace qirno::detail {

void materials_register_assets() {
    qirno_sprite_asset_register(sprite_default_specular, "SprQIRNO_DefaultSpecular", [] {
        return qirno_sprite_image_solid(4, {59, 59, 59, 255});
    });
    // Red and green of 128 lie near the middle, so the normal's sideways parts are about zero.
    // Alpha 128 of 255 is the smoothness, about 0.5.
    qirno_sprite_asset_register(sprite_default_normal, "SprQIRNO_DefaultNormal", [] {
        return qirno_sprite_image_solid(4, {128, 128, 255, 128});
    });
    qirno_sprite_asset_register(sprite_default_base, "SprQIRNO_DefaultBase", [] {
        return qirno_sprite_image_solid(4, {255, 255, 255, 255});
    });
}

} // namespace qirno::detail
