#include "qirno/terrain/terrain.hpp"

#include "qirno/terrain/terrain_checks.hpp"

#include <algorithm>
#include <cmath>

namespace {

// Cell (x, y) of a column-major w x h block, both indices clamped into it.
double clamped(const gm::RealGridView& grid, std::int64_t x, std::int64_t y) {
    x = std::clamp<std::int64_t>(x, 0, grid.width() - 1);
    y = std::clamp<std::int64_t>(y, 0, grid.height() - 1);
    return grid.column(x)[static_cast<std::size_t>(y)];
}

} // namespace

// Central differences over two cells, one-sided at the border where the
// clamped neighbour repeats the edge; (-dh/dx, -dh/dy, 1) scaled by 2.
QIRNO_Terrain& QIRNO_Terrain::build_normals() {
    qirno::detail::terrain_require_cover("build_normals", "normal", normal_, gm::ds_grid_width(height_),
                                         gm::ds_grid_height(height_), "every normal");
    const gm::RealGridView heights = gm::ds_grid_real_view(height_);
    const gm::RealGridView nx = gm::ds_grid_real_view(normal_[0]);
    const gm::RealGridView ny = gm::ds_grid_real_view(normal_[1]);
    const gm::RealGridView nz = gm::ds_grid_real_view(normal_[2]);
    const std::int64_t w = heights.width();
    const std::int64_t h = heights.height();
    for (std::int64_t i = 0; i < w; ++i)
        for (std::int64_t j = 0; j < h; ++j) {
            const double x = clamped(heights, i - 1, j) - clamped(heights, i + 1, j);
            const double y = clamped(heights, i, j - 1) - clamped(heights, i, j + 1);
            const double z = 2.0;
            const double length = std::sqrt(x * x + y * y + z * z);
            nx.at(i, j) = x / length;
            ny.at(i, j) = y / length;
            nz.at(i, j) = z / length;
        }
    return *this;
}

// The mean of the per-cell normals over the 3 x 3 block inside the grid,
// normalised. Every per-cell normal points up, so the mean never vanishes.
QIRNO_Terrain& QIRNO_Terrain::build_smooth_normals() {
    const std::int64_t w = gm::ds_grid_width(height_);
    const std::int64_t h = gm::ds_grid_height(height_);
    // the normals are read a column at a time, unchecked within it
    qirno::detail::terrain_require_cover("build_smooth_normals", "normal", normal_, w, h, "every smoothed normal");
    qirno::detail::terrain_require_cover("build_smooth_normals", "smoothed normal", normalSmooth_, w, h,
                                         "every smoothed normal");
    const std::array<gm::RealGridView, 3> in{gm::ds_grid_real_view(normal_[0]), gm::ds_grid_real_view(normal_[1]),
                                             gm::ds_grid_real_view(normal_[2])};
    const std::array<gm::RealGridView, 3> out{gm::ds_grid_real_view(normalSmooth_[0]),
                                              gm::ds_grid_real_view(normalSmooth_[1]),
                                              gm::ds_grid_real_view(normalSmooth_[2])};
    for (std::int64_t i = 0; i < w; ++i)
        for (std::int64_t j = 0; j < h; ++j) {
            double mean[3] = {0.0, 0.0, 0.0};
            int count = 0;
            for (std::int64_t x = std::max<std::int64_t>(i - 1, 0); x <= std::min(i + 1, w - 1); ++x)
                for (std::int64_t y = std::max<std::int64_t>(j - 1, 0); y <= std::min(j + 1, h - 1); ++y) {
                    for (int axis = 0; axis < 3; ++axis) mean[axis] += in[axis].column(x)[static_cast<std::size_t>(y)];
                    ++count;
                }
            for (double& m : mean) m /= count;
            const double length = std::sqrt(mean[0] * mean[0] + mean[1] * mean[1] + mean[2] * mean[2]);
            for (int axis = 0; axis < 3; ++axis) out[axis].at(i, j) = mean[axis] / length;
        }
    return *this;
}
