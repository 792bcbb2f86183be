/*
 * Builds plain images and turns registered image callbacks into engine sprites on demand.
 * Registration only hands the callback to the engine's asset registry; qirno_sprite_asset later
 * finds it there by index, creates the sprite and remembers it in the shared shaders state.
 */
#include "qirno/shaders/sprite_assets.hpp"

#include "qirno/core/exception.hpp"
#include "qirno/shaders/shaders_state.hpp"

#include "engine/core/asset_manifest.hpp"

#include <string>
#include <utility>
#include <vector>

namespace qirno::detail {

gm::detail::SpriteImage qirno_sprite_image_solid(int size, std::array<std::uint8_t, 4> rgba) {
    gm::detail::SpriteImage image;
    image.width = size;
    image.height = size;
    // Four bytes per pixel, so a size of 4 gives 64 bytes, filled in steps of one pixel.
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(size * size) * 4);
    for (std::size_t i = 0; i < pixels.size(); i += 4)
        for (std::size_t c = 0; c < 4; ++c) pixels[i + c] = rgba[c];
    image.frames.push_back(std::move(pixels));
    return image;
}

void qirno_sprite_asset_register(int index, const std::string& name, std::function<gm::detail::SpriteImage()> make) {
    gm::AssetEntry entry;
    entry.kind = "sprite";
    entry.index = index;
    entry.name = name;
    entry.source = "the library's built-in images";
    entry.image = std::move(make);
    gm::asset_register(std::move(entry));
}

gm::Sprite qirno_sprite_asset(int index) {
    auto& assets = shaders_state().qirnoSpriteAssets;
    const auto it = assets.find(index);
    // A remembered sprite that has since been deleted fails the second test and is made again,
    // replacing the stale handle in the table.
    if (it != assets.end() && gm::sprite_exists(it->second))
        return it->second;
    const gm::AssetEntry* entry = gm::detail::asset_registered("sprite", index);
    if (entry == nullptr || !entry->image)
        throw QIRNO_Exception("No built-in sprite asset " + std::to_string(index) + "!");
    const gm::Sprite sprite = gm::detail::sprite_create(entry->image());
    assets[index] = sprite;
    return sprite;
}

} // namespace qirno::detail
