/*
 * Turns size problems into QIRNO_Exceptions whose text names the method, the sizes and, where
 * something is kept, what stays unchanged. The two require functions return silently when the
 * sizes fit, so a caller has to run them before it changes anything for that promise to hold.
 * terrain_empty_grid() tests nothing and always throws; the caller has already found the grid
 * empty.
 */
#include "qirno/terrain/terrain_checks.hpp"

#include "qirno/core/exception.hpp"
#include "qirno/terrain/terrain.hpp"

#include "engine/core/ds.hpp"

#include <string>

namespace qirno::detail {

namespace {

std::string size_text(std::int64_t width, std::int64_t height) {
    return std::to_string(width) + " x " + std::to_string(height);
}

} // namespace

void terrain_require_at_most(const char* function, const char* subject, std::int64_t width, std::int64_t height,
                             const char* unit, std::int64_t max, const char* kept) {
    // sizes of at most 2^31 each (grids, sprites, textures): no overflow
    const std::int64_t count = width * height;
    // The bound is inclusive and applies to the product, not to a side: with a maximum of
    // 16777216, both 4096 x 4096 and 16384 x 1024 pass, while 4097 x 4096 is refused.
    if (count <= max)
        return;
    throw QIRNO_Exception("QIRNO_Terrain." + std::string(function) + ": " + subject + " of " +
                          size_text(width, height) + " " + unit + " (" + std::to_string(count) + ") is past the " +
                          std::to_string(max) + " " + unit + " it may hold; " + kept + " is left as it was");
}

void terrain_require_cover(const char* function, const char* set, const std::array<gm::DsGrid, 3>& grids,
                           std::int64_t width, std::int64_t height, const char* kept) {
    for (gm::DsGrid grid : grids) {
        const std::int64_t w = gm::ds_grid_width(grid), h = gm::ds_grid_height(grid);
        // Sides are compared one by one, since a 512 x 200 grid has more cells than a 256 x 256
        // one yet lacks rows.
        if (w < width || h < height)
            throw QIRNO_Exception("QIRNO_Terrain." + std::string(function) + ": a " + set + " grid of " +
                                  size_text(w, h) + " is smaller than the " + size_text(width, height) +
                                  " height grid; " + kept + " is left as it was");
    }
}

void terrain_empty_grid(const char* function, const char* grid, std::int64_t width, std::int64_t height) {
    throw QIRNO_Exception("QIRNO_Terrain." + std::string(function) + ": the " + grid + " grid is empty (" +
                          size_text(width, height) + " cells), so there is nothing to read");
}

} // namespace qirno::detail
