#pragma once

// The terrain's GPU tests: a fresh library per test on the shared context,
// and small sprites built from bytes.

#include "qirno/terrain/terrain.hpp"
#include "support/fresh_library.hpp"

#include "engine/core/sprite.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace qirno_test {

class TerrainGpuTest : public ::testing::Test {
protected:
    void SetUp() override { restart_library(); }
    void TearDown() override {
        for (gm::Sprite s : sprites_) gm::sprite_delete(s);
        sprites_.clear();
        stop_library();
    }

    // A sprite of the given frames, each width x height RGBA8 pixels with
    // row 0 on top; deleted at the end of the test.
    gm::Sprite sprite_of(int width, int height, std::vector<std::vector<std::uint8_t>> frames) {
        gm::detail::SpriteImage image;
        image.width = width;
        image.height = height;
        image.frames = std::move(frames);
        const gm::Sprite sprite = gm::detail::sprite_create(std::move(image));
        sprites_.push_back(sprite);
        return sprite;
    }

private:
    std::vector<gm::Sprite> sprites_;
};

// width x height pixels of one colour.
inline std::vector<std::uint8_t> filled(int width, int height, std::uint8_t r, std::uint8_t g, std::uint8_t b,
                                        std::uint8_t a) {
    std::vector<std::uint8_t> out(static_cast<std::size_t>(width) * height * 4);
    for (std::size_t i = 0; i < out.size(); i += 4) {
        out[i] = r;
        out[i + 1] = g;
        out[i + 2] = b;
        out[i + 3] = a;
    }
    return out;
}

inline void put(std::vector<std::uint8_t>& pixels, int width, int x, int y, std::uint8_t r, std::uint8_t g,
                std::uint8_t b, std::uint8_t a) {
    const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 4;
    pixels[i] = r;
    pixels[i + 1] = g;
    pixels[i + 2] = b;
    pixels[i + 3] = a;
}

} // namespace qirno_test
