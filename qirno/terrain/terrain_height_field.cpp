#include "qirno/terrain/terrain.hpp"

#include "qirno/render/gpu_default_state.hpp"
#include "qirno/terrain/terrain_checks.hpp"

#include "engine/core/buffer.hpp"
#include "engine/gpu/draw.hpp"
#include "engine/gpu/gpu_scopes.hpp"

#include <vector>

// The pixels are read back before the terrain changes, so that a refusal
// or a failed draw leaves it as it was.
QIRNO_Terrain& QIRNO_Terrain::from_heightmap(gm::Sprite sprite, double subimage) {
    const int w = gm::sprite_get_width(sprite);
    const int h = gm::sprite_get_height(sprite);
    qirno::detail::terrain_require_at_most("from_heightmap", "a heightmap", w, h, "pixels", height_field_cells_max,
                                           "the terrain");

    gm::UniqueSurface surface;
    {
        gm::GpuStateScope state;
        gm::gpu_set_state(qirno_gpu_get_default_state());
        surface.reset(gm::surface_create(w, h));
        gm::SurfaceTargetScope target(surface.get());
        // a new surface holds whatever memory it got: without the clear a
        // pixel that is not opaque would blend with it
        gm::draw_clear_alpha(0, 0);
        gm::draw_sprite(sprite, static_cast<int>(subimage), 0, 0);
    }

    const gm::UniqueBuffer buffer(gm::buffer_create(static_cast<std::int64_t>(w) * h * 4, gm::buffer_fast, 1));
    gm::buffer_get_surface(buffer.get(), surface.get(), 0);
    surface.reset();

    Size.X = w;
    Size.Y = h;
    gm::ds_grid_resize(height_, w, h);
    gm::ds_grid_clear(height_, 0.0);
    for (int axis = 0; axis < 3; ++axis) {
        gm::ds_grid_resize(normal_[axis], w, h);
        gm::ds_grid_clear(normal_[axis], axis == 2 ? 1.0 : 0.0);
    }
    for (int axis = 0; axis < 3; ++axis) {
        gm::ds_grid_resize(normalSmooth_[axis], w, h);
        gm::ds_grid_clear(normalSmooth_[axis], axis == 2 ? 1.0 : 0.0);
    }

    // the green byte of every pixel, rows from the top
    gm::buffer_seek(buffer.get(), gm::buffer_seek_start, 1);
    const gm::RealGridView heights = gm::ds_grid_real_view(height_);
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) {
            heights.at(i, j) = gm::buffer_read(buffer.get(), gm::buffer_u8);
            gm::buffer_seek(buffer.get(), gm::buffer_seek_relative, 3);
        }
    return *this;
}

QIRNO_Terrain& QIRNO_Terrain::smooth_height() {
    const gm::RealGridView heights = gm::ds_grid_real_view(height_);
    const std::int64_t w = heights.width();
    const std::int64_t h = heights.height();
    qirno::detail::terrain_require_at_most("smooth_height", "a height grid", w, h, "cells", height_field_cells_max,
                                           "every height");
    // every mean reads the heights before this pass
    std::vector<double> smoothed(static_cast<std::size_t>(w * h));
    for (std::int64_t i = 0; i < w; ++i)
        for (std::int64_t j = 0; j < h; ++j) {
            // the cells of the 3 x 3 block that lie inside the grid
            double sum = 0.0;
            int count = 0;
            for (std::int64_t x = std::max<std::int64_t>(i - 1, 0); x <= std::min(i + 1, w - 1); ++x) {
                const std::span<double> column = heights.column(x);
                for (std::int64_t y = std::max<std::int64_t>(j - 1, 0); y <= std::min(j + 1, h - 1); ++y) {
                    sum += column[static_cast<std::size_t>(y)];
                    ++count;
                }
            }
            smoothed[static_cast<std::size_t>(i * h + j)] = sum / count;
        }
    for (std::int64_t i = 0; i < w; ++i) {
        const std::span<double> column = heights.column(i);
        std::copy_n(smoothed.begin() + i * h, h, column.begin());
    }
    return *this;
}
