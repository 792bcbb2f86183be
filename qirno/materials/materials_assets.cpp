#include "qirno/materials/materials_assets.hpp"

#include "qirno/shaders/sprite_assets.hpp"

namespace qirno::detail {

void materials_register_assets() {
    qirno_sprite_asset_register(4, "SprQIRNO_DefaultSpecular", [] {
        return qirno_sprite_image_solid(4, {59, 59, 59, 255});
    });
    qirno_sprite_asset_register(6, "SprQIRNO_DefaultNormal", [] {
        return qirno_sprite_image_solid(4, {128, 128, 255, 128});
    });
    qirno_sprite_asset_register(17, "SprQIRNO_DefaultBase", [] {
        return qirno_sprite_image_solid(4, {255, 255, 255, 255});
    });
}

} // namespace qirno::detail
