#pragma once

#include "engine/gpu/surface.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace qirno_test {

using Rgba = std::array<int, 4>;

// Pictures of known pixels for the post-processor, drawn and read back on
// the shared headless context, with a fresh library per test.
class PostPictureTest : public ::testing::Test {
public:
    // RGBA bytes of a surface, rows top first.
    struct Pixels {
        int width = 0;
        int height = 0;
        std::vector<std::uint8_t> bytes;
        Rgba at(int x, int y) const;
    };

protected:
    void SetUp() override;
    void TearDown() override;

    // A surface holding exactly the pixels `colour` gives, row 0 on top.
    static gm::Surface make_picture(int width, int height, const std::function<Rgba(int x, int y)>& colour);
    // A new surface cleared to `background`, with `draw` run into it; its
    // RGBA bytes, saved as <name>.png in $QIRNO_TEST_PICTURES when that is set.
    static Pixels draw_to_pixels(int width, int height, Rgba background, const std::function<void()>& draw,
                                 const char* name = nullptr);
    static Pixels read(gm::Surface surface, const char* name = nullptr);
};

} // namespace qirno_test
