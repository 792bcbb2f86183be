#pragma once

// The cells of a grid of reals as one span, and a holder of them that takes
// them again only when they may have moved: for a query that reads a few
// cells of a grid many times a frame (terrain heights).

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

namespace detail {

// Counts the calls that may move or free a grid's cells: ds_grid_resize,
// ds_grid_destroy, ds_grid_copy, ds_grid_clear, a grid moving to Values or
// back, and engine_shutdown. It outlives the engine state and never goes
// back, so cells taken under one count are still the grid's own while the
// count is unchanged.
extern std::uint64_t grid_storage_count;
inline void grid_storage_changed() { ++grid_storage_count; }

} // namespace detail

// The cells of one grid kept between reads, for a caller that reads a few
// of them per call and is called many times a frame: taken as
// ds_grid_real_cells takes them (with its refusals) on the first read, for
// another grid, and after any call that may have moved or freed them;
// otherwise two comparisons. Main thread only, as the grids are.
class RealGridCellsCache {
public:
    const RealGridCells& get(DsGrid grid) {
        if (count_ != detail::grid_storage_count || grid != grid_) [[unlikely]]
            take(grid);
        return cells_;
    }

private:
    void take(DsGrid grid);

    RealGridCells cells_;
    DsGrid grid_;
    std::uint64_t count_ = 0; // the global count starts above it
};

} // namespace gm
