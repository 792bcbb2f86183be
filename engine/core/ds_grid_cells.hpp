#pragma once

// The two forms of a grid's cells (engine/core/ds_data.hpp), and the moves
// between them, shared by the grid functions and the real view.

#include "engine/core/ds_data.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace gm::detail {

// The real a value is kept as in a grid: a real as itself, a bool as 1 or 0,
// an int64 that a double holds exactly as that real; nothing for any other
// value (a string, an array, an int64 beyond 2^53, ...).
std::optional<double> stored_real(const Value& value);
// The value a cell keeps for `value`: its stored real where it has one.
Value stored(const Value& value);
// Cell i (g.index(x, y)) as a Value.
Value cell_value(const GridData& g, std::size_t i);
// Moves a grid of reals to Values, cell for cell.
void box(GridData& g);
// Moves a grid of Values back to reals when every cell is a real; else
// leaves it as it is and returns the index of the first other cell.
std::optional<std::size_t> unbox(GridData& g);
// "(x, y)"
std::string cell_text(std::int64_t x, std::int64_t y);

} // namespace gm::detail
