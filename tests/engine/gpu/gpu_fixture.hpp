#pragma once

#include <gtest/gtest.h>

#include <functional>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/gm.hpp"

namespace gm::test {

// Every test starts from the engine's start-up state: no shader, identity
// matrices, no texture stages bound, the recorder off.
class GpuTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A surface of the size, cleared to transparent black, made current; the
    // target is reset in TearDown.
    Surface target(int width, int height);

    // Identity view, projection and world, so positions are clip coordinates.
    static void use_clip_space() { detail::reset_current_matrices(); }

    // A position-and-colour format (16 bytes a vertex).
    static VertexFormat position_colour_format();
    // Triangles at clip coordinates (x, y, z) in one colour.
    static VertexBuffer triangles(const std::vector<double>& xyz, std::int64_t colour, double alpha = 1.0);

    // The bytes R, G, B, A of a pixel.
    static std::vector<int> rgba(Surface surface, int x, int y);

private:
    std::vector<Surface> surfaces_;
    std::vector<VertexBuffer> buffers_;
    bool targeted_ = false;

protected:
    // Freed in TearDown.
    VertexBuffer keep(VertexBuffer vb) {
        buffers_.push_back(vb);
        return vb;
    }
};

} // namespace gm::test
