#pragma once

// The null device's rasteriser: the pixels of a texture or target of the
// null device (null_device.hpp), with the triangles of its vertex stage
// (null_vertex_stage.hpp) still to be filled on them. Filling waits until
// the pixels are needed: a read-back, or a filling draw that samples them. A
// frame's picture that nobody reads, the usual case, is never filled at all.
//
// A draw that samples an image holds the version it sampled; the image
// changes by taking a new version (a copy, if a waiting draw still holds the
// old one), so a waiting draw always reads what it would have read at once.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/gpu/gpu_state.hpp"

namespace gm::detail {

// What the vertex stage hands on: clip position, colour, texture coordinate,
// fog factor.
struct NullVertex {
    std::array<double, 4> clip{0, 0, 0, 1};
    std::array<double, 4> colour{0, 0, 0, 1};
    std::array<double, 2> uv{0, 0};
    double fog = 0;
};

struct NullPixels;

// One draw's triangles, three corners each, and what the fragment stage reads.
struct NullDrawJob {
    std::vector<NullVertex> corners;
    int viewport_width = 0;
    int viewport_height = 0;
    std::shared_ptr<NullPixels> texture; // none: opaque white
    GpuSamplerState sampler;
    bool blend_enable = false;
    std::array<int, 4> blend{}; // source, destination, source alpha, destination alpha
    std::array<bool, 4> colour_write{};
    int cull_mode = cull_noculling;
    bool ztest_enable = false;
    bool zwrite_enable = false;
    int zfunc = cmpfunc_lessequal;
    bool alphatest_enable = false;
    float alphatest_ref = 0; // 0..1
    bool fog_enable = false;
    std::array<double, 3> fog_colour{};

    // Whether filling it replaces every pixel's colour whatever was there:
    // two opaque triangles tiling a rectangle over the whole target.
    bool replaces_all(int width, int height) const;
};

// The waiting draws of one image are filled once they pass either bound, so
// that an image nobody reads or clears does not grow: a count, and the bytes
// of their corners (a draw of a large mesh onto a small surface keeps three
// corners a triangle however few pixels it covers).
inline constexpr std::size_t null_waiting_draws_max = 4096;
inline constexpr std::size_t null_waiting_bytes_max = std::size_t(16) << 20;

struct NullPixels {
    int width = 0;
    int height = 0;
    // Empty until written: every pixel is `fill` (and `fill_depth`), so a
    // clear costs nothing.
    std::vector<std::uint8_t> rgba;
    std::vector<float> depth;
    std::array<std::uint8_t, 4> fill{};
    float fill_depth = 1.0f;
    std::vector<NullDrawJob> pending;
    // The bytes of the corners that `pending` holds.
    std::size_t pending_bytes = 0;

    NullPixels(int w, int h);
    std::size_t pixels() const { return static_cast<std::size_t>(width) * static_cast<std::size_t>(height); }
    // The pixel's 4 bytes; call flush first.
    const std::uint8_t* texel(int x, int y) const;
    // Fills every waiting triangle, in order. The picture it stands for is
    // the same before and after.
    void flush();
    // Adds a draw to the waiting ones, and fills them all once they pass a
    // bound.
    void wait(NullDrawJob job);
};

// A channel in 0..1 as an 8-bit target stores it.
std::uint8_t null_unorm8(double channel);

} // namespace gm::detail
