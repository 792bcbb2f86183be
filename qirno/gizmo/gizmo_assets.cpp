/*
 * Registers the gizmo's program list and palette sprite with the asset tables. The palette
 * function is handed over as a callback; it loads the file through a temporary sprite, checks it
 * and returns an image of its own.
 */
#include "qirno/gizmo/gizmo_assets.hpp"

#include "qirno/core/exception.hpp"
#include "qirno/shaders/sprite_assets.hpp"

#include "engine/core/asset_manifest.hpp"
#include "engine/core/files.hpp"
#include "engine/core/sprite.hpp"

namespace qirno::detail {
namespace {

gm::detail::SpriteImage gizmo_palette() {
    const std::string path = gm::data_directory() + "/" + gizmo_palette_file;
    if (!gm::file_exists(path))
        throw QIRNO_Exception("File " + path + " does not exist!");
    const gm::Sprite sprite = gm::sprite_add(path, 2, false, false, 0, 0);
    const gm::detail::SpriteImage* image = gm::detail::sprite_image(sprite);
    if (image == nullptr || image->frames.size() != 2) {
        // The temporary sprite is deleted on this path too, so a rejected file leaves none behind.
        gm::sprite_delete(sprite);
        throw QIRNO_Exception("Gizmo palette " + path + " is not an image of two frames!");
    }
    // Copied before the delete, so that the result does not depend on the temporary sprite.
    gm::detail::SpriteImage copy = *image;
    gm::sprite_delete(sprite);
    // the handles are told apart by exact texel values
    copy.smooth = false;
    copy.textures.clear();
    return copy;
}

} // namespace

void gizmo_register_assets() {
    gm::detail::asset_manifest_add_library("QIRNO/gizmo.json");
    qirno_sprite_asset_register(sprite_gizmo, "SprQIRNO_Gizmo", gizmo_palette);
}

} // namespace qirno::detail
