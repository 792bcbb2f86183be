/*
 * Builds the identity colour-grading table in memory and registers it, with the folder's shader
 * manifest, under the index by which the post-processor fetches it.
 */
#include "qirno/renderers/renderers_assets.hpp"

#include "qirno/shaders/sprite_assets.hpp"

#include "engine/core/asset_manifest.hpp"

#include <cstdint>
#include <vector>

namespace qirno::detail {
namespace {

// Each slice's corners hold exact 0 and 255, so grading with it changes no
// colour that falls on the table's grid.
gm::detail::SpriteImage identity_lut() {
    // The table is 16 tiles side by side, 256 by 16 pixels: red rises across a tile, green down
    // the rows and blue from tile to tile.
    constexpr int n = 16;
    gm::detail::SpriteImage image;
    image.width = n * n;
    image.height = n;
    image.smooth = true;
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(image.width * image.height) * 4);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < image.width; ++x) {
            const std::size_t p = (static_cast<std::size_t>(y) * image.width + x) * 4;
            // As 255 / 15 is exactly 17, no step is rounded. At x = 37, y = 5 the pixel is red 85,
            // green 85, blue 34.
            pixels[p + 0] = static_cast<std::uint8_t>((x % n) * 255 / (n - 1));
            pixels[p + 1] = static_cast<std::uint8_t>(y * 255 / (n - 1));
            pixels[p + 2] = static_cast<std::uint8_t>((x / n) * 255 / (n - 1));
            pixels[p + 3] = 255;
        }
    image.frames.push_back(std::move(pixels));
    return image;
}

} // namespace

void renderers_register_assets() {
    gm::detail::asset_manifest_add_library("QIRNO/renderers.json");
    qirno_sprite_asset_register(sprite_color_grading_identity, "SprQIRNO_ColorGradingIdentity", identity_lut);
}

} // namespace qirno::detail
