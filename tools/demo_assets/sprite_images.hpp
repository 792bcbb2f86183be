#pragma once

// The demo's sprites by asset index, as PNG strips of frames side by side
// (the way the engine cuts a sprite's frames). Frame counts and origins are
// entered in the demo's manifest, data/demo/assets.json.

#include <cstdint>
#include <string>
#include <vector>

namespace demo_assets {

struct SpriteStrip {
    int index = -1;
    std::string name;
    // relative to the data folder
    std::string file;
    int frameWidth = 0;
    int height = 0;
    int frames = 1;
    int xorigin = 0;
    int yorigin = 0;
    // frames side by side: frameWidth * frames x height RGBA8, rows top first
    std::vector<std::uint8_t> rgba;
};

// 0 gunfire flash, 1 identity colour grading, 10 the zombie's collision
// mask, 13 player skins, 15 dirt (puff, then normal and smoothness), 16
// zombie skins (male, female), 18 reticle.
std::vector<SpriteStrip> sprite_strips();

void sprite_images_write(const std::string& dataDir);

} // namespace demo_assets
