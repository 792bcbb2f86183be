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

struct GridData {
    std::int64_t width = 0;
    std::int64_t height = 0;
    std::vector<Value> cells; // row by row: cell (x, y) at y * width + x

    Value& at(std::int64_t x, std::int64_t y) { return cells[static_cast<std::size_t>(y * width + x)]; }
    bool inside(std::int64_t x, std::int64_t y) const { return x >= 0 && y >= 0 && x < width && y < height; }
};

} // namespace gm::detail
