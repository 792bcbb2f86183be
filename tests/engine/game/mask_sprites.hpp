#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/sprite.hpp"

namespace qirno_test {

// A one-frame sprite of width x height, origin (xorig, yorig), opaque only
// inside the pixel rectangle [left, right] x [top, bottom] (ends included).
inline gm::Sprite mask_sprite(int width, int height, int xorig, int yorig, int left, int top, int right, int bottom) {
    gm::detail::SpriteImage image;
    image.width = width;
    image.height = height;
    image.xoffset = xorig;
    image.yoffset = yorig;
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height * 4, 0);
    for (int row = top; row <= bottom; ++row)
        for (int column = left; column <= right; ++column)
            pixels[(static_cast<std::size_t>(row) * width + column) * 4 + 3] = 255;
    image.frames.push_back(std::move(pixels));
    return gm::detail::sprite_create(std::move(image));
}

// A fully opaque box of width x height with its origin in the middle.
inline gm::Sprite centred_box(int width, int height) {
    return mask_sprite(width, height, width / 2, height / 2, 0, 0, width - 1, height - 1);
}

} // namespace qirno_test
