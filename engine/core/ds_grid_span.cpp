#include "engine/core/ds_grid_span.hpp"

#include "engine/core/core_state.hpp"
#include "engine/core/ds_grid_cells.hpp"
#include "engine/core/ds_grid_view.hpp"

namespace gm {

namespace detail {

std::uint64_t grid_storage_count = 1;

} // namespace detail

RealGridCells ds_grid_real_cells(DsGrid grid) {
    detail::GridData& g = detail::core_state().grids.get(grid.id, "ds_grid_real_cells");
    // a grid kept as Values goes back to reals, or is refused, as for a view
    if (g.boxed)
        ds_grid_real_view(grid);
    return {{g.reals.data(), static_cast<std::size_t>(g.width * g.height)}, g.width, g.height};
}

void RealGridCellsCache::take(DsGrid grid) {
    // a refusal keeps the cache as it was, and the next read asks again
    const RealGridCells cells = ds_grid_real_cells(grid);
    cells_ = cells;
    grid_ = grid;
    // read after the take, which may itself have moved the grid back to reals
    count_ = detail::grid_storage_count;
}

} // namespace gm
