/*
 * Gives checked, direct access to a grid's doubles. ds_grid_real_view brings the grid back to
 * reals where it can and hands its data pointer and size to the view. Each later column() or at()
 * call looks the grid up again by id and compares it with what the view stored, and only then
 * checks the indices and forms an address.
 */
#include "engine/core/ds_grid_view.hpp"

#include "engine/core/core_state.hpp"
#include "engine/core/ds_grid_cells.hpp"
#include "engine/core/error.hpp"

#include <string>

namespace gm {

namespace {

std::string grid_name(DsGrid grid) { return "grid " + std::to_string(grid.id); }

} // namespace

RealGridView ds_grid_real_view(DsGrid grid) {
    detail::GridData& g = detail::core_state().grids.get(grid.id, "ds_grid_real_view");
    if (g.boxed) {
        // unbox changes nothing when it finds a cell that is not a real, so g.values can still be
        // read for the message. Cells run column by column: with height 4, index 9 is cell (2, 1).
        if (auto other = detail::unbox(g)) {
            const auto x = static_cast<std::int64_t>(*other) / g.height,
                       y = static_cast<std::int64_t>(*other) % g.height;
            throw Error("ds_grid_real_view: cell " + detail::cell_text(x, y) + " of " + grid_name(grid) + " holds a " +
                        g.values[*other].type_name() + ", not a real");
        }
    }
    return RealGridView(grid, g.reals.data(), g.width, g.height);
}

bool RealGridView::valid() const {
    const detail::GridData* g = detail::find_if_alive(&detail::CoreState::grids, grid_.id);
    // The null test must come first. A boxed grid has given up its reals, so cells_ must not be
    // used then even if the size still matches.
    return g != nullptr && !g->boxed && g->reals.data() == cells_ && g->width == width_ && g->height == height_;
}

void RealGridView::check(const char* function) const {
    if (!valid()) {
        throw Error(std::string(function) + ": the view of " + grid_name(grid_) +
                    " is stale (the grid was destroyed, resized, copied over or took a value that is not a real)");
    }
}

std::span<double> RealGridView::column(std::int64_t x) const {
    check("RealGridView::column");
    if (x < 0 || x >= width_) {
        throw Error("RealGridView::column: column " + std::to_string(x) + " is outside " + grid_name(grid_) + " of " +
                    std::to_string(width_) + " columns");
    }
    // With height 4, column 2 starts at offset 8.
    return {cells_ + x * height_, static_cast<std::size_t>(height_)};
}

double& RealGridView::at(std::int64_t x, std::int64_t y) const {
    check("RealGridView::at");
    if (x < 0 || y < 0 || x >= width_ || y >= height_) {
        throw Error("RealGridView::at: cell " + detail::cell_text(x, y) + " is outside " + grid_name(grid_) + " of " +
                    std::to_string(width_) + " x " + std::to_string(height_));
    }
    return cells_[x * height_ + y];
}

} // namespace gm
