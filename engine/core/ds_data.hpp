#pragma once

// What the engine's maps, lists, stacks and grids hold: the stores behind
// their handles.

#include "engine/core/value.hpp"

#include <cstdint>
#include <map>
#include <vector>

namespace gm::detail {

// Exact map key order: numbers (real, int64 and bool alike) ascending, then
// strings by byte order, then the other kinds by identity.
struct MapKeyLess {
    bool operator()(const Value& a, const Value& b) const;
};

// A child added with ds_map_add_map or ds_map_add_list is destroyed with
// the map that holds it.
enum class MapOwned { None, Map, List };

struct MapEntry {
    Value value;
    MapOwned owned = MapOwned::None;
};

using MapData = std::map<Value, MapEntry, MapKeyLess>;
using ListData = std::vector<Value>;
// The top of the stack is the back.
using StackData = std::vector<Value>;

// A grid keeps its cells as plain reals while every cell is a number (the
// common case: heights, normals, particle properties), and as Values from
// the first write of another kind (a string, an array, ...) until a clear
// with a number, or a real view asked for once every cell is a real again. Bools and int64s that a double holds
// exactly are stored as reals in both forms, so what a cell reads back does
// not depend on the form. Cells lie column by column, cell (x, y) at
// x * height + y, so a region of a few columns over many rows (a particle
// property over every live particle) is a run of contiguous reals.
struct GridData {
    std::int64_t width = 0;
    std::int64_t height = 0;
    bool boxed = false;        // the cells are in `values`, not `reals`
    std::vector<double> reals; // while !boxed
    std::vector<Value> values; // while boxed

    std::size_t index(std::int64_t x, std::int64_t y) const { return static_cast<std::size_t>(x * height + y); }
    bool inside(std::int64_t x, std::int64_t y) const { return x >= 0 && y >= 0 && x < width && y < height; }
};

} // namespace gm::detail
