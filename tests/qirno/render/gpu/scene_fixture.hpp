#pragma once

#include "qirno.hpp"
#include "qirno/materials/material.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace qirno_test {

constexpr int surface_size = 64;

// A fresh library per test on one headless context, with a small forward
// program (asset 200, and 201 for batched meshes) that paints the material's colour, so that pixels tell
// the materials apart.
class RenderGpuTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A material with the forward program and the instance-id shader, its
    // colour (0xBBGGRR) baked in, blending and culling off, recording into
    // `queue` (the default queue when null).
    static std::shared_ptr<QIRNO_Material> make_material(double colour,
                                                         std::shared_ptr<QIRNO_RenderQueue> queue = nullptr);
    // A quad in clip space (z 0.5) from (x, y) of width and height w, h, in
    // the default format, two triangles.
    static gm::VertexBuffer make_quad(double x, double y, double w, double h);
    // Clears a new surface to transparent black, runs `draw` into it with
    // identity view and projection, and returns its RGBA bytes. With
    // QIRNO_TEST_PICTURES set to a folder, the surface is also saved there as
    // `picture`.png, to look at.
    template <class Draw>
    static std::vector<std::uint8_t> draw_to_pixels(Draw&& draw, const char* picture = nullptr);
    // The RGBA of the pixel at (x, y).
    static std::array<int, 4> pixel(const std::vector<std::uint8_t>& pixels, int x, int y);
    // The pixel read back as one 32-bit value, red lowest.
    static std::uint32_t pixel_id(const std::vector<std::uint8_t>& pixels, int x, int y);

private:
    static std::vector<std::uint8_t> read_and_free(gm::Surface surface, const char* picture);
    static gm::Surface begin_surface();
};

template <class Draw>
std::vector<std::uint8_t> RenderGpuTest::draw_to_pixels(Draw&& draw, const char* picture) {
    const gm::Surface surface = begin_surface();
    draw();
    qirno_material_reset();
    return read_and_free(surface, picture);
}

} // namespace qirno_test
