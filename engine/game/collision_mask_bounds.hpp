#pragma once

namespace gm::detail {

// The pixels of a sprite that its mask covers, in the sprite's own pixel
// columns and rows, both ends included; `visible` is false for a sprite
// with no pixel that is not fully transparent.
struct SpriteMaskBounds {
    int left = 0;
    int top = 0;
    int right = -1;
    int bottom = -1;
    bool visible = false;
};

} // namespace gm::detail
