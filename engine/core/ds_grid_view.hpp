#pragma once

// Direct access to the cells of a grid of reals, for library loops that
// touch whole columns (terrain heights and normals, particle properties)
// without a Value per cell.

#include "engine/core/handle.hpp"

#include <cstdint>
#include <span>

namespace gm {

using DsGrid = Handle<struct DsGridTag>;

// A view of a grid whose cells are all reals. It borrows the grid's storage:
// a column is `height` contiguous reals, row 0 first. Writes through the view
// are real writes and keep the grid's form.
//
// The view stays valid while the grid keeps its storage: it is invalidated by
// ds_grid_resize, ds_grid_destroy, ds_grid_copy into the grid, and any write
// of a value that is not a number (ds_grid_set of a string, ds_grid_clear
// with an array, ...), which moves the grid to Values; and by
// engine_shutdown(). Every call on the view checks that it is still valid
// and throws a gm::Error otherwise; a span taken from column() is not
// checked again, so take it afresh after any of the calls above.
class RealGridView {
public:
    std::int64_t width() const { return width_; }
    std::int64_t height() const { return height_; }

    // Column x (0 to width - 1), rows 0 to height - 1. A column outside the
    // grid, or a stale view, is a gm::Error.
    std::span<double> column(std::int64_t x) const;
    // Cell (x, y); outside the grid, or on a stale view, a gm::Error.
    double& at(std::int64_t x, std::int64_t y) const;
    // Whether the grid still has the storage this view was made on.
    bool valid() const;

private:
    friend RealGridView ds_grid_real_view(DsGrid grid);
    RealGridView(DsGrid grid, double* cells, std::int64_t width, std::int64_t height)
        : grid_(grid), cells_(cells), width_(width), height_(height) {}
    void check(const char* function) const;

    DsGrid grid_;
    double* cells_;
    std::int64_t width_, height_;
};

// A view of the grid's cells as reals. A grid that holds Values again goes
// back to reals here when every cell is a number; a cell of another kind (a
// string, an array, ...) is a gm::Error naming the grid and the cell, as is
// a handle that names no live grid.
RealGridView ds_grid_real_view(DsGrid grid);

} // namespace gm
