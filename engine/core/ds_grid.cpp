/*
 * Stores grids of cells column by column, either as plain reals or as Values, and runs set, add
 * and multiply over single cells, regions and rectangles taken from another grid. The public
 * functions mostly forward their name and an Op to shared helpers, which truncate coordinates,
 * clip them to the grid and then choose a path. Grids of reals go through tight loops over
 * contiguous column runs, while boxed grids check all operands before they write. A write that a
 * real cannot represent turns the whole grid into Values, and a clear with a number turns it back.
 * Resize, clear, copy and destroy announce afterwards that cell storage has changed.
 */
#include "engine/core/core_state.hpp"
#include "engine/core/debug.hpp"
#include "engine/core/ds.hpp"
#include "engine/core/ds_data.hpp"
#include "engine/core/ds_grid_cells.hpp"
#include "engine/core/ds_grid_span.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace gm {

namespace {

using detail::GridData;
using detail::stored_real;

detail::Pool<GridData>& grids() { return detail::core_state().grids; }

// A coordinate truncated toward zero; NaN is a gm::Error, and magnitudes no
// grid can reach are held at a value outside every grid.
std::int64_t coordinate(const char* function, double v) {
    // NaN has to be caught before the clamp, which would let it through to an integer cast with
    // undefined behaviour.
    if (std::isnan(v)) {
        throw Error(std::string(function) + ": a grid coordinate is NaN");
    }
    // Well inside the int64 range of about 9.2e18, so the cast is defined and the offsets later
    // computed from a coordinate and a grid size cannot overflow. Truncation makes 3.9 column 3
    // and -0.7 column 0, so a slightly negative coordinate still hits the grid.
    constexpr double far_away = 4.0e18;
    return static_cast<std::int64_t>(std::clamp(std::trunc(v), -far_away, far_away));
}

// Sizes are truncated like coordinates: 2.9 gives 2 and -0.5 gives 0. Zero is allowed and makes a
// grid without cells.
std::int64_t size_argument(const char* function, double v) {
    std::int64_t n = coordinate(function, v);
    if (n < 0 || n > (std::int64_t(1) << 31)) {
        throw Error(std::string(function) + ": invalid grid size " + std::to_string(v));
    }
    return n;
}

// Width and height checked together, so that no grid asks for more cells
// than memory could hold.
void check_cells(const char* function, std::int64_t w, std::int64_t h) {
    // Both sizes must have passed size_argument: at no more than 2^31 each, their product is at
    // most 2^62 and fits an int64. A grid of 65536 x 32768 is exactly 2^31 cells and is still
    // accepted.
    if (w * h > (std::int64_t(1) << 31)) {
        throw Error(std::string(function) + ": a grid of " + std::to_string(w) + " x " + std::to_string(h) +
                    " cells is too large");
    }
}

std::string grid_text(DsGrid grid, const GridData& g) {
    return "grid " + std::to_string(grid.id) + " of " + std::to_string(g.width) + " x " + std::to_string(g.height);
}

// A rectangle of cells, bounds inclusive; empty when x2 < x1 or y2 < y1.
struct Rect {
    // The defaults describe an empty rectangle, since x2 = -1 lies below x1 = 0.
    std::int64_t x1 = 0, y1 = 0, x2 = -1, y2 = -1;
    bool empty() const { return x2 < x1 || y2 < y1; }
    // Meaningful only for a rectangle that is not empty; callers test empty() first, as the count
    // could otherwise be zero or negative.
    std::int64_t rows() const { return y2 - y1 + 1; }
};

// A region with its corners put in order and intersected with the grid: a
// region wholly past one edge (a column past the last) touches nothing,
// while one from row 0 to row -1 still touches row 0.
Rect clip(const char* function, const GridData& g, double x1, double y1, double x2, double y2) {
    // All four corners are converted before any clipping, so a NaN throws even when the region
    // would miss the grid.
    std::int64_t ax = coordinate(function, x1), bx = coordinate(function, x2);
    std::int64_t ay = coordinate(function, y1), by = coordinate(function, y2);
    Rect r;
    // Low ends are raised to 0 and high ends lowered to the last index, never the reverse, so a
    // miss shows as crossed bounds. In a grid 10 wide, columns 7 to 2 become 2..7, while columns
    // 12 to 15 become 12..9, which is empty. Clamping both ends both ways would wrongly turn that
    // miss into column 9.
    r.x1 = std::max(std::min(ax, bx), std::int64_t(0));
    r.x2 = std::min(std::max(ax, bx), g.width - 1);
    r.y1 = std::max(std::min(ay, by), std::int64_t(0));
    r.y2 = std::min(std::max(ay, by), g.height - 1);
    return r;
}

enum class Op { Set, Add, Multiply };

// Throws the engine's error for an operation the two kinds do not allow:
// adding strings concatenates them, everything else needs two numbers.
void require_operands(const char* function, Op op, const Value& cell, const Value& value) {
    // A set replaces the cell, so the old and new kinds do not matter.
    if (op == Op::Set || (op == Op::Add && cell.is_string() && value.is_string())) {
        return;
    }
    // The cell is examined before the value, so when both are unsuitable the error names the
    // cell's kind.
    for (const Value* v : {&cell, &value}) {
        if (!v->is_numeric()) {
            throw Error(std::string(function) + ": grid arithmetic on a " + v->type_name());
        }
    }
}

// The new cell, for operands require_operands accepted.
Value combine(Op op, const Value& cell, const Value& value) {
    switch (op) {
    // Normalises what goes into a cell, so that a boxed grid reads back the same kinds as one of
    // reals.
    case Op::Set: return detail::stored(value);
    case Op::Add:
        // Testing the cell alone is enough: require_operands has already made sure that the value
        // is a string too. The cell's text comes first, so "ab" plus "c" is "abc".
        if (cell.is_string()) {
            return Value(cell.as_string() + value.as_string());
        }
        return Value(cell.as_real() + value.as_real());
    case Op::Multiply: return Value(cell.as_real() * value.as_real());
    }
    return value;
}

// The hot loops: a run of n contiguous cells of one column. `to` and `from`
// do not overlap.
void run(Op op, double* __restrict to, double v, std::int64_t n) {
    // Op is tested once per run and not once per cell, which keeps the loops simple enough to
    // vectorise.
    switch (op) {
    case Op::Set: std::fill(to, to + n, v); break;
    case Op::Add:
        for (std::int64_t i = 0; i < n; ++i) to[i] += v;
        break;
    case Op::Multiply:
        for (std::int64_t i = 0; i < n; ++i) to[i] *= v;
        break;
    }
}

// Both __restrict and memcpy rely on the two runs being disjoint; a shift within one column has to
// use overlapping_run.
void run(Op op, double* __restrict to, const double* __restrict from, std::int64_t n) {
    switch (op) {
    case Op::Set: std::memcpy(to, from, static_cast<std::size_t>(n) * sizeof(double)); break;
    case Op::Add:
        for (std::int64_t i = 0; i < n; ++i) to[i] += from[i];
        break;
    case Op::Multiply:
        for (std::int64_t i = 0; i < n; ++i) to[i] *= from[i];
        break;
    }
}

// A run whose source lies in the same column, shifted by `shift` rows
// (from = to - shift): walked so that every source cell is read before it
// is written.
void overlapping_run(Op op, double* to, const double* from, std::int64_t n, std::int64_t shift) {
    if (op == Op::Set) {
        std::memmove(to, from, static_cast<std::size_t>(n) * sizeof(double));
        return;
    }
    auto step = [&](std::int64_t i) { to[i] = op == Op::Add ? to[i] + from[i] : to[i] * from[i]; };
    // With a positive shift the sources lie above their targets, so the walk goes from the bottom
    // up. Adding the first three cells of [1, 2, 3, 4] one row down gives 4+3, 3+2, 2+1, hence [1,
    // 3, 5, 7]; a walk from the top would add already changed cells and end in 10.
    if (shift > 0) {
        for (std::int64_t i = n - 1; i >= 0; --i) step(i);
    } else {
        for (std::int64_t i = 0; i < n; ++i) step(i);
    }
}

// Single exit for writes that may change the grid's form. A number never unboxes a grid here, and
// boxing moves every cell, so callers must not keep a pointer or reference into the cells across
// this call.
void write_cell(GridData& g, std::size_t i, const Value& value) {
    if (!g.boxed) {
        if (auto r = stored_real(value)) {
            g.reals[i] = *r;
            return;
        }
        detail::box(g);
    }
    g.values[i] = detail::stored(value);
}

// An outside cell is reported and skipped, but a dead handle or a NaN coordinate still throws.
// Operand kinds are checked only for cells inside the grid.
void cell_op(const char* function, Op op, DsGrid grid, double x, double y, const Value& value) {
    GridData& g = grids().get(grid.id, function);
    std::int64_t cx = coordinate(function, x), cy = coordinate(function, y);
    if (!g.inside(cx, cy)) {
        show_debug_message(std::string(function) + ": cell " + detail::cell_text(cx, cy) + " is outside " +
                           grid_text(grid, g) + "; the write is skipped");
        return;
    }
    const std::size_t i = g.index(cx, cy);
    if (op == Op::Set) {
        write_cell(g, i, value);
        return;
    }
    // Held as a separate Value, so it stays valid if write_cell changes the storage.
    const Value cell = detail::cell_value(g, i);
    require_operands(function, op, cell, value);
    write_cell(g, i, combine(op, cell, value));
}

void region_op(const char* function, Op op, DsGrid grid, double x1, double y1, double x2, double y2,
               const Value& value) {
    GridData& g = grids().get(grid.id, function);
    const Rect r = clip(function, g, x1, y1, x2, y2);
    if (r.empty()) {
        return;
    }
    if (!g.boxed) {
        // A set needs the value to be held exactly, so an int64 such as 2^53 + 1 falls through and
        // boxes the grid. Add and multiply yield a real in any case, so any numeric operand will
        // do for them.
        std::optional<double> v = op == Op::Set        ? stored_real(value)
                                  : value.is_numeric() ? std::optional<double>(value.as_real())
                                                       : std::nullopt;
        if (v) {
            // The rows of one column are adjacent in memory, so one run covers a column's whole
            // share of the region.
            for (std::int64_t x = r.x1; x <= r.x2; ++x) {
                run(op, g.reals.data() + g.index(x, r.y1), *v, r.rows());
            }
            return;
        }
        // every cell is a number, so only a set can take this value
        require_operands(function, op, Value(0.0), value);
        // Boxing waits until the operation is known to be allowed, so a refused add leaves the
        // form of the grid alone as well as its cells.
        detail::box(g);
    }
    // check every cell first, so that a refused operation changes nothing
    for (std::int64_t x = r.x1; x <= r.x2; ++x) {
        for (std::int64_t y = r.y1; y <= r.y2; ++y) {
            require_operands(function, op, g.values[g.index(x, y)], value);
        }
    }
    // Cells are assigned directly, without write_cell, because the grid is certainly boxed by now.
    for (std::int64_t x = r.x1; x <= r.x2; ++x) {
        for (std::int64_t y = r.y1; y <= r.y2; ++y) {
            Value& cell = g.values[g.index(x, y)];
            cell = combine(op, cell, value);
        }
    }
}

// Both grids of reals: column runs, ordered so that a source cell of the
// same grid is read before it is overwritten.
void real_grid_region(Op op, GridData& d, const GridData& s, const Rect& from, std::int64_t dx, std::int64_t dy) {
    // Source and destination are compared by address: two handles with the same id reach the same
    // GridData.
    const bool same = &d == &s;
    // Columns moving right within one grid are taken from the right. Copying columns 0..2 onto
    // 1..3 does 2 to 3 first; starting with 0 to 1 would overwrite column 1 before it was read.
    // For a move to the left the ascending order is the right one.
    const bool backwards = same && (dx > 0 || (dx == 0 && dy > 0));
    const std::int64_t columns = from.x2 - from.x1 + 1;
    for (std::int64_t k = 0; k < columns; ++k) {
        const std::int64_t x = backwards ? from.x2 - k : from.x1 + k;
        const double* src = s.reals.data() + s.index(x, from.y1);
        double* dst = d.reals.data() + d.index(x + dx, from.y1 + dy);
        // With dx of 0 a column is its own target and may overlap itself, so the row shift decides
        // the direction of the walk. With any other dx the runs lie in different columns and
        // cannot overlap.
        if (same && dx == 0) {
            overlapping_run(op, dst, src, from.rows(), dy);
        } else {
            run(op, dst, src, from.rows());
        }
    }
}

void grid_region_op(const char* function, Op op, DsGrid dest, DsGrid src, double x1, double y1, double x2, double y2,
                    double xpos, double ypos) {
    GridData& d = grids().get(dest.id, function);
    GridData& s = grids().get(src.id, function);
    const Rect r = clip(function, s, x1, y1, x2, y2);
    // Read before the empty test, so a NaN position throws even if there is nothing to copy.
    const std::int64_t px = coordinate(function, xpos), py = coordinate(function, ypos);
    if (r.empty()) {
        return;
    }
    // the clipped source's first cell lands on (xpos, ypos); keep only the
    // source cells whose target lies inside dest
    const std::int64_t dx = px - r.x1, dy = py - r.y1;
    Rect from;
    // Solves 0 <= x + dx < width for the source column, and likewise for rows. With source columns
    // 0..4, xpos -2 and a destination 2 wide, dx is -2 and the range becomes 2..3, landing on
    // columns 0 and 1. Because dx counts from the clipped corner, a region starting at column -3
    // puts column 0 at xpos, not at xpos + 3.
    from.x1 = std::max(r.x1, -dx);
    from.x2 = std::min(r.x2, d.width - 1 - dx);
    from.y1 = std::max(r.y1, -dy);
    from.y2 = std::min(r.y2, d.height - 1 - dy);
    if (from.empty()) {
        return;
    }
    // One boxed grid is enough to need the slower path, since either side may then supply an
    // operand that is not a number.
    if (!d.boxed && !s.boxed) {
        real_grid_region(op, d, s, from, dx, dy);
        return;
    }
    // read the whole source rectangle first: src may be dest, with overlap
    std::vector<Value> block;
    block.reserve(static_cast<std::size_t>((from.x2 - from.x1 + 1) * from.rows()));
    for (std::int64_t x = from.x1; x <= from.x2; ++x) {
        for (std::int64_t y = from.y1; y <= from.y2; ++y) {
            block.push_back(detail::cell_value(s, s.index(x, y)));
        }
    }
    // `k` follows the block in the order it was filled, rows within columns; all three loops must
    // keep that order or values land in the wrong cells. This pass only checks, so a refused
    // operand leaves dest unchanged.
    std::size_t k = 0;
    for (std::int64_t x = from.x1; x <= from.x2; ++x) {
        for (std::int64_t y = from.y1; y <= from.y2; ++y) {
            require_operands(function, op, detail::cell_value(d, d.index(x + dx, y + dy)), block[k++]);
        }
    }
    k = 0;
    for (std::int64_t x = from.x1; x <= from.x2; ++x) {
        for (std::int64_t y = from.y1; y <= from.y2; ++y) {
            // The target is addressed by index and read afresh each time, because an earlier
            // write_cell in this loop may have boxed the grid. Each target is written once, so the
            // kinds checked above still hold.
            const std::size_t i = d.index(x + dx, y + dy);
            write_cell(d, i, combine(op, detail::cell_value(d, i), block[k++]));
        }
    }
}

// Calls f with every numeric cell of the region inside the grid.
template <class F>
void each_number(const char* function, DsGrid grid, double x1, double y1, double x2, double y2, F f) {
    GridData& g = grids().get(grid.id, function);
    const Rect r = clip(function, g, x1, y1, x2, y2);
    // The empty test matters when columns remain but rows do not: rows() could then be negative
    // and turn into a huge unsigned count.
    for (std::int64_t x = r.x1; !r.empty() && x <= r.x2; ++x) {
        const std::size_t first = g.index(x, r.y1);
        const std::size_t n = static_cast<std::size_t>(r.rows());
        if (!g.boxed) {
            const double* column = g.reals.data() + first;
            for (std::size_t i = 0; i < n; ++i) f(column[i]);
            continue;
        }
        for (std::size_t i = first; i < first + n; ++i) {
            const Value& v = g.values[i];
            // Strings and other kinds are passed over without an error, so they neither add to a
            // sum nor count towards a mean.
            if (v.is_numeric()) {
                f(v.as_real());
            }
        }
    }
}

} // namespace

// Sizes are validated before the grid enters the pool, so a failed creation leaves nothing behind.
// A new grid starts in the form of reals.
DsGrid ds_grid_create(double w, double h) {
    GridData g;
    g.width = size_argument("ds_grid_create", w);
    g.height = size_argument("ds_grid_create", h);
    check_cells("ds_grid_create", g.width, g.height);
    g.reals.assign(static_cast<std::size_t>(g.width * g.height), 0.0);
    return DsGrid(grids().add(std::move(g)));
}

void ds_grid_destroy(DsGrid grid) {
    detail::erase_if_alive(&detail::CoreState::grids, grid.id);
    // Called even when the handle was already dead. Code that replaces or drops a grid's cells has
    // to make this call after the change.
    detail::grid_storage_changed();
}

bool ds_grid_exists(DsGrid grid) { return detail::exists_if_alive(&detail::CoreState::grids, grid.id); }
std::int64_t ds_grid_width(DsGrid grid) { return grids().get(grid.id, "ds_grid_width").width; }
std::int64_t ds_grid_height(DsGrid grid) { return grids().get(grid.id, "ds_grid_height").height; }

void ds_grid_resize(DsGrid grid, double w, double h) {
    GridData& g = grids().get(grid.id, "ds_grid_resize");
    // The new grid is built on the side, so an invalid size throws with the old cells still in
    // place.
    GridData resized;
    resized.width = size_argument("ds_grid_resize", w);
    resized.height = size_argument("ds_grid_resize", h);
    check_cells("ds_grid_resize", resized.width, resized.height);
    resized.boxed = g.boxed;
    const auto cells = static_cast<std::size_t>(resized.width * resized.height);
    const std::int64_t columns = std::min(g.width, resized.width), rows = std::min(g.height, resized.height);
    if (g.boxed) {
        resized.values.assign(cells, Value(0.0));
    } else {
        resized.reals.assign(cells, 0.0);
    }
    // Columns are copied one at a time because the height is the stride: cell (1, 0) sits at index
    // 3 in a grid 3 high but at index 5 in one 5 high. A single block copy would shift every
    // column after the first.
    for (std::int64_t x = 0; x < columns; ++x) {
        const std::size_t from = g.index(x, 0), to = resized.index(x, 0);
        if (g.boxed) {
            std::move(g.values.begin() + from, g.values.begin() + from + rows, resized.values.begin() + to);
        } else {
            std::copy(g.reals.begin() + from, g.reals.begin() + from + rows, resized.reals.begin() + to);
        }
    }
    g = std::move(resized);
    detail::grid_storage_changed();
}

void ds_grid_clear(DsGrid grid, const Value& value) {
    GridData& g = grids().get(grid.id, "ds_grid_clear");
    const auto cells = static_cast<std::size_t>(g.width * g.height);
    // a clear with a number makes the grid one of reals again
    if (auto r = stored_real(value)) {
        // Only the vector that matches `boxed` may hold the cells, so the other is emptied
        // whenever the form is chosen anew.
        g.values = {};
        g.reals.assign(cells, *r);
        g.boxed = false;
    } else {
        g.reals = {};
        // The value can be stored as it is: stored_real has just refused it, so there is no real
        // form to convert it to.
        g.values.assign(cells, value);
        g.boxed = true;
    }
    detail::grid_storage_changed();
}

// Reading outside throws where cell_op would report and carry on, since there is no cell value to
// return.
Value ds_grid_get(DsGrid grid, double x, double y) {
    GridData& g = grids().get(grid.id, "ds_grid_get");
    std::int64_t cx = coordinate("ds_grid_get", x), cy = coordinate("ds_grid_get", y);
    if (!g.inside(cx, cy)) {
        throw Error("ds_grid_get: cell " + detail::cell_text(cx, cy) + " is outside " + grid_text(grid, g));
    }
    return detail::cell_value(g, g.index(cx, cy));
}

void ds_grid_set(DsGrid grid, double x, double y, const Value& value) {
    cell_op("ds_grid_set", Op::Set, grid, x, y, value);
}
void ds_grid_add(DsGrid grid, double x, double y, const Value& value) {
    cell_op("ds_grid_add", Op::Add, grid, x, y, value);
}
void ds_grid_multiply(DsGrid grid, double x, double y, const Value& value) {
    cell_op("ds_grid_multiply", Op::Multiply, grid, x, y, value);
}

void ds_grid_copy(DsGrid dest, DsGrid src) {
    GridData& s = grids().get(src.id, "ds_grid_copy");
    // The full copy makes dest equal to src harmless, and takes over the form of the cells along
    // with the sizes. The source is looked up first, so with two dead handles the error names src.
    GridData copy = s;
    grids().get(dest.id, "ds_grid_copy") = std::move(copy);
    detail::grid_storage_changed();
}

void ds_grid_set_region(DsGrid grid, double x1, double y1, double x2, double y2, const Value& value) {
    region_op("ds_grid_set_region", Op::Set, grid, x1, y1, x2, y2, value);
}
void ds_grid_add_region(DsGrid grid, double x1, double y1, double x2, double y2, const Value& value) {
    region_op("ds_grid_add_region", Op::Add, grid, x1, y1, x2, y2, value);
}
void ds_grid_multiply_region(DsGrid grid, double x1, double y1, double x2, double y2, const Value& value) {
    region_op("ds_grid_multiply_region", Op::Multiply, grid, x1, y1, x2, y2, value);
}

void ds_grid_set_grid_region(DsGrid dest, DsGrid src, double x1, double y1, double x2, double y2, double xpos,
                             double ypos) {
    grid_region_op("ds_grid_set_grid_region", Op::Set, dest, src, x1, y1, x2, y2, xpos, ypos);
}
void ds_grid_add_grid_region(DsGrid dest, DsGrid src, double x1, double y1, double x2, double y2, double xpos,
                             double ypos) {
    grid_region_op("ds_grid_add_grid_region", Op::Add, dest, src, x1, y1, x2, y2, xpos, ypos);
}
void ds_grid_multiply_grid_region(DsGrid dest, DsGrid src, double x1, double y1, double x2, double y2, double xpos,
                                  double ypos) {
    grid_region_op("ds_grid_multiply_grid_region", Op::Multiply, dest, src, x1, y1, x2, y2, xpos, ypos);
}

double ds_grid_get_sum(DsGrid grid, double x1, double y1, double x2, double y2) {
    double sum = 0.0;
    each_number("ds_grid_get_sum", grid, x1, y1, x2, y2, [&](double v) { sum += v; });
    return sum;
}

double ds_grid_get_mean(DsGrid grid, double x1, double y1, double x2, double y2) {
    double sum = 0.0;
    std::int64_t count = 0;
    each_number("ds_grid_get_mean", grid, x1, y1, x2, y2, [&](double v) {
        sum += v;
        ++count;
    });
    // Divides by the numeric cells and not by the area: 2, "a" and 4 give 6 / 2 = 3. The zero test
    // avoids 0 / 0, which would be NaN.
    return count == 0 ? 0.0 : sum / static_cast<double>(count);
}

double ds_grid_get_max(DsGrid grid, double x1, double y1, double x2, double y2) {
    double best = -std::numeric_limits<double>::infinity();
    bool any = false;
    each_number("ds_grid_get_max", grid, x1, y1, x2, y2, [&](double v) {
        // The first number replaces the starting value outright, so a region of -5 and -3 gives
        // -3. `any` is what separates a real maximum from a region without numbers, which gives 0
        // and not minus infinity.
        best = any ? std::max(best, v) : v;
        any = true;
    });
    return any ? best : 0.0;
}

double ds_grid_get_min(DsGrid grid, double x1, double y1, double x2, double y2) {
    double best = std::numeric_limits<double>::infinity();
    bool any = false;
    each_number("ds_grid_get_min", grid, x1, y1, x2, y2, [&](double v) {
        // Mirrors ds_grid_get_max: 5 and 3 give 3, and the starting infinity never reaches the
        // caller when no number was found.
        best = any ? std::min(best, v) : v;
        any = true;
    });
    return any ? best : 0.0;
}

} // namespace gm
