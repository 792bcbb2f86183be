#pragma once

// The cells of a grid of reals as one span, for a query that reads a few
// cells of a grid many times a frame (terrain heights) with one look-up.

#include "engine/core/handle.hpp"

#include <cstdint>
#include <span>

namespace gm {

using DsGrid = Handle<struct DsGridTag>;

struct RealGridCells {
    std::span<double> cells; // cell (x, y) at x * height + y
    std::int64_t width = 0, height = 0;
};

// As ds_grid_real_view (engine/core/ds_grid_view.hpp), with the same
// refusals, but the cells themselves: valid until the calls that invalidate
// a view, and not checked again, so take them afresh after any of those.
RealGridCells ds_grid_real_cells(DsGrid grid);

} // namespace gm
