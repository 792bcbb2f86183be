#include "engine/core/ds_grid_span.hpp"

#include "engine/core/core_state.hpp"
#include "engine/core/ds_grid_cells.hpp"
#include "engine/core/ds_grid_view.hpp"

namespace gm {

RealGridCells ds_grid_real_cells(DsGrid grid) {
    detail::GridData& g = detail::core_state().grids.get(grid.id, "ds_grid_real_cells");
    // a grid kept as Values goes back to reals, or is refused, as for a view
    if (g.boxed)
        ds_grid_real_view(grid);
    return {{g.reals.data(), static_cast<std::size_t>(g.width * g.height)}, g.width, g.height};
}

} // namespace gm
