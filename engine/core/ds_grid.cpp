#include "engine/core/core_state.hpp"
#include "engine/core/debug.hpp"
#include "engine/core/ds.hpp"
#include "engine/core/ds_data.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace gm {

namespace {

using detail::GridData;

detail::Pool<GridData>& grids() { return detail::core_state().grids; }

// A coordinate truncated toward zero; NaN is a gm::Error, and magnitudes no
// grid can reach are held at a value outside every grid.
std::int64_t coordinate(const char* function, double v) {
    if (std::isnan(v)) {
        throw Error(std::string(function) + ": a grid coordinate is NaN");
    }
    constexpr double far_away = 4.0e18;
    return static_cast<std::int64_t>(std::clamp(std::trunc(v), -far_away, far_away));
}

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
    if (w * h > (std::int64_t(1) << 31)) {
        throw Error(std::string(function) + ": a grid of " + std::to_string(w) + " x " + std::to_string(h) +
                    " cells is too large");
    }
}

std::string cell_text(std::int64_t x, std::int64_t y) {
    // appended piece by piece: GCC 12 reports a false overlap (-Wrestrict)
    // for a literal prepended to a temporary string
    std::string text = "(";
    text += std::to_string(x);
    text += ", ";
    text += std::to_string(y);
    text += ")";
    return text;
}

std::string grid_text(DsGrid grid, const GridData& g) {
    return "grid " + std::to_string(grid.id) + " of " + std::to_string(g.width) + " x " + std::to_string(g.height);
}

// A region with its corners put in order and clamped into the grid; empty
// when the grid has no cells.
struct Region {
    std::int64_t x1 = 0, y1 = 0, x2 = -1, y2 = -1;
    bool empty() const { return x2 < x1 || y2 < y1; }
};

Region clip(const char* function, const GridData& g, double x1, double y1, double x2, double y2) {
    if (g.width == 0 || g.height == 0) {
        return {};
    }
    std::int64_t ax = coordinate(function, x1), bx = coordinate(function, x2);
    std::int64_t ay = coordinate(function, y1), by = coordinate(function, y2);
    Region r;
    r.x1 = std::clamp(std::min(ax, bx), std::int64_t(0), g.width - 1);
    r.x2 = std::clamp(std::max(ax, bx), std::int64_t(0), g.width - 1);
    r.y1 = std::clamp(std::min(ay, by), std::int64_t(0), g.height - 1);
    r.y2 = std::clamp(std::max(ay, by), std::int64_t(0), g.height - 1);
    return r;
}

double number(const char* function, const Value& v) {
    if (!v.is_numeric()) {
        throw Error(std::string(function) + ": grid arithmetic on a " + v.type_name());
    }
    return v.as_real();
}

Value add(const char* function, const Value& a, const Value& b) {
    if (a.is_string() && b.is_string()) {
        return Value(a.as_string() + b.as_string());
    }
    return Value(number(function, a) + number(function, b));
}

Value multiply(const char* function, const Value& a, const Value& b) {
    return Value(number(function, a) * number(function, b));
}

enum class Op { Set, Add, Multiply };

void apply(const char* function, Op op, Value& cell, const Value& value) {
    switch (op) {
    case Op::Set: cell = value; break;
    case Op::Add: cell = add(function, cell, value); break;
    case Op::Multiply: cell = multiply(function, cell, value); break;
    }
}

void cell_op(const char* function, Op op, DsGrid grid, double x, double y, const Value& value) {
    GridData& g = grids().get(grid.id, function);
    std::int64_t cx = coordinate(function, x), cy = coordinate(function, y);
    if (!g.inside(cx, cy)) {
        show_debug_message(std::string(function) + ": cell " + cell_text(cx, cy) + " is outside " + grid_text(grid, g) +
                           "; the write is skipped");
        return;
    }
    apply(function, op, g.at(cx, cy), value);
}

void region_op(const char* function, Op op, DsGrid grid, double x1, double y1, double x2, double y2,
               const Value& value) {
    GridData& g = grids().get(grid.id, function);
    Region r = clip(function, g, x1, y1, x2, y2);
    for (std::int64_t y = r.y1; !r.empty() && y <= r.y2; ++y) {
        for (std::int64_t x = r.x1; x <= r.x2; ++x) {
            apply(function, op, g.at(x, y), value);
        }
    }
}

void grid_region_op(const char* function, Op op, DsGrid dest, DsGrid src, double x1, double y1, double x2, double y2,
                    double xpos, double ypos) {
    GridData& d = grids().get(dest.id, function);
    GridData& s = grids().get(src.id, function);
    Region r = clip(function, s, x1, y1, x2, y2);
    if (r.empty()) {
        return;
    }
    std::int64_t px = coordinate(function, xpos), py = coordinate(function, ypos);
    // read the whole source rectangle first: src may be dest, with overlap
    std::int64_t w = r.x2 - r.x1 + 1, h = r.y2 - r.y1 + 1;
    std::vector<Value> block;
    block.reserve(static_cast<std::size_t>(w * h));
    for (std::int64_t y = r.y1; y <= r.y2; ++y) {
        for (std::int64_t x = r.x1; x <= r.x2; ++x) {
            block.push_back(s.at(x, y));
        }
    }
    for (std::int64_t j = 0; j < h; ++j) {
        for (std::int64_t i = 0; i < w; ++i) {
            if (d.inside(px + i, py + j)) {
                apply(function, op, d.at(px + i, py + j), block[static_cast<std::size_t>(j * w + i)]);
            }
        }
    }
}

// Calls f with every numeric cell of the region inside the grid.
template <class F>
void each_number(const char* function, DsGrid grid, double x1, double y1, double x2, double y2, F f) {
    GridData& g = grids().get(grid.id, function);
    Region r = clip(function, g, x1, y1, x2, y2);
    for (std::int64_t y = r.y1; !r.empty() && y <= r.y2; ++y) {
        for (std::int64_t x = r.x1; x <= r.x2; ++x) {
            const Value& v = g.at(x, y);
            if (v.is_numeric()) {
                f(v.as_real());
            }
        }
    }
}

} // namespace

DsGrid ds_grid_create(double w, double h) {
    GridData g;
    g.width = size_argument("ds_grid_create", w);
    g.height = size_argument("ds_grid_create", h);
    check_cells("ds_grid_create", g.width, g.height);
    g.cells.assign(static_cast<std::size_t>(g.width * g.height), Value(0.0));
    return DsGrid(grids().add(std::move(g)));
}

void ds_grid_destroy(DsGrid grid) { detail::erase_if_alive(&detail::CoreState::grids, grid.id); }

bool ds_grid_exists(DsGrid grid) { return detail::exists_if_alive(&detail::CoreState::grids, grid.id); }
std::int64_t ds_grid_width(DsGrid grid) { return grids().get(grid.id, "ds_grid_width").width; }
std::int64_t ds_grid_height(DsGrid grid) { return grids().get(grid.id, "ds_grid_height").height; }

void ds_grid_resize(DsGrid grid, double w, double h) {
    GridData& g = grids().get(grid.id, "ds_grid_resize");
    GridData resized;
    resized.width = size_argument("ds_grid_resize", w);
    resized.height = size_argument("ds_grid_resize", h);
    check_cells("ds_grid_resize", resized.width, resized.height);
    resized.cells.assign(static_cast<std::size_t>(resized.width * resized.height), Value(0.0));
    for (std::int64_t y = 0; y < std::min(g.height, resized.height); ++y) {
        for (std::int64_t x = 0; x < std::min(g.width, resized.width); ++x) {
            resized.at(x, y) = std::move(g.at(x, y));
        }
    }
    g = std::move(resized);
}

void ds_grid_clear(DsGrid grid, const Value& value) {
    GridData& g = grids().get(grid.id, "ds_grid_clear");
    std::fill(g.cells.begin(), g.cells.end(), value);
}

Value ds_grid_get(DsGrid grid, double x, double y) {
    GridData& g = grids().get(grid.id, "ds_grid_get");
    std::int64_t cx = coordinate("ds_grid_get", x), cy = coordinate("ds_grid_get", y);
    if (!g.inside(cx, cy)) {
        throw Error("ds_grid_get: cell " + cell_text(cx, cy) + " is outside " + grid_text(grid, g));
    }
    return g.at(cx, cy);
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
    GridData copy = s;
    grids().get(dest.id, "ds_grid_copy") = std::move(copy);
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
    int count = 0;
    each_number("ds_grid_get_mean", grid, x1, y1, x2, y2, [&](double v) {
        sum += v;
        ++count;
    });
    return count == 0 ? 0.0 : sum / count;
}

double ds_grid_get_max(DsGrid grid, double x1, double y1, double x2, double y2) {
    double best = -std::numeric_limits<double>::infinity();
    bool any = false;
    each_number("ds_grid_get_max", grid, x1, y1, x2, y2, [&](double v) {
        best = any ? std::max(best, v) : v;
        any = true;
    });
    return any ? best : 0.0;
}

double ds_grid_get_min(DsGrid grid, double x1, double y1, double x2, double y2) {
    double best = std::numeric_limits<double>::infinity();
    bool any = false;
    each_number("ds_grid_get_min", grid, x1, y1, x2, y2, [&](double v) {
        best = any ? std::min(best, v) : v;
        any = true;
    });
    return any ? best : 0.0;
}

} // namespace gm
