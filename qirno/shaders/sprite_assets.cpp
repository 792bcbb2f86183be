#include "qirno/shaders/sprite_assets.hpp"

#include "qirno/core/exception.hpp"
#include "qirno/shaders/shaders_state.hpp"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace {

gm::detail::SpriteImage solid(int size, std::array<std::uint8_t, 4> rgba) {
    gm::detail::SpriteImage image;
    image.width = size;
    image.height = size;
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(size * size) * 4);
    for (std::size_t i = 0; i < pixels.size(); i += 4)
        for (std::size_t c = 0; c < 4; ++c) pixels[i + c] = rgba[c];
    image.frames.push_back(std::move(pixels));
    return image;
}

// Each slice's corners hold exact 0 and 255, so grading with it changes no
// colour that falls on the table's grid.
gm::detail::SpriteImage identity_lut() {
    constexpr int n = 16;
    gm::detail::SpriteImage image;
    image.width = n * n;
    image.height = n;
    image.smooth = true;
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(image.width * image.height) * 4);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < image.width; ++x) {
            const std::size_t p = (static_cast<std::size_t>(y) * image.width + x) * 4;
            pixels[p + 0] = static_cast<std::uint8_t>((x % n) * 255 / (n - 1));
            pixels[p + 1] = static_cast<std::uint8_t>(y * 255 / (n - 1));
            pixels[p + 2] = static_cast<std::uint8_t>((x / n) * 255 / (n - 1));
            pixels[p + 3] = 255;
        }
    image.frames.push_back(std::move(pixels));
    return image;
}

gm::detail::SpriteImage make(int index) {
    switch (index) {
    case 4: return solid(4, {59, 59, 59, 255});
    case 5: return solid(4, {255, 255, 255, 255});
    case 6: return solid(4, {128, 128, 255, 128});
    case 7: return identity_lut();
    case 8: return solid(4, {0, 0, 0, 0});
    case 17: return solid(4, {255, 255, 255, 255});
    default: throw QIRNO_Exception("No built-in sprite asset " + std::to_string(index) + "!");
    }
}

} // namespace

namespace qirno::detail {

gm::Sprite qirno_sprite_asset(int index) {
    auto& assets = shaders_state().qirnoSpriteAssets;
    const auto it = assets.find(index);
    if (it != assets.end() && gm::sprite_exists(it->second))
        return it->second;
    const gm::Sprite sprite = gm::detail::sprite_create(make(index));
    assets[index] = sprite;
    return sprite;
}

} // namespace qirno::detail
