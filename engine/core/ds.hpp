#pragma once

// The engine's data structures: maps, lists, stacks and grids of Values,
// named by handles. A handle that names no live structure of its kind is a
// gm::Error naming the function and the id.

#include "engine/core/ds_grid_view.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/value.hpp"

#include <cstdint>
#include <vector>

namespace gm {

using DsMap = Handle<struct DsMapTag>;
using DsList = Handle<struct DsListTag>;
using DsStack = Handle<struct DsStackTag>;
using DsGrid = Handle<struct DsGridTag>;

// ---- maps ---------------------------------------------------------------
//
// Keys are values compared exactly by kind and content: numbers (real, int64
// and bool key alike, by their real value, with no tolerance), strings by
// text, arrays, structs, objects and functions by identity. The real 1 and
// the string "1" are different keys. A NaN or undefined key is a gm::Error.
// find_first / find_next walk the keys in a fixed order: numbers ascending,
// then strings by byte order, then the other kinds.

DsMap ds_map_create();
// Also destroys the maps and lists added with ds_map_add_map / ds_map_add_list.
void ds_map_destroy(DsMap map);
bool ds_map_exists(DsMap map, const Value& key);
bool ds_map_is_map(DsMap map); // the handle names a live map
// Sets or replaces the value of key.
void ds_map_set(DsMap map, const Value& key, const Value& value);
// Sets key only when it is absent; true when it was added.
bool ds_map_add(DsMap map, const Value& key, const Value& value);
// Stores the child map's id under key; the child is destroyed with map.
void ds_map_add_map(DsMap map, const Value& key, DsMap child);
void ds_map_add_list(DsMap map, const Value& key, DsList child);
// Undefined when key is absent.
Value ds_map_find_value(DsMap map, const Value& key);
// Removing an absent key does nothing.
void ds_map_delete(DsMap map, const Value& key);
// Removes every key (the child maps and lists are destroyed).
void ds_map_clear(DsMap map);
std::int64_t ds_map_size(DsMap map);
bool ds_map_empty(DsMap map);
// Undefined for an empty map, or past the last key, or when key is absent.
Value ds_map_find_first(DsMap map);
Value ds_map_find_last(DsMap map);
Value ds_map_find_next(DsMap map, const Value& key);
std::vector<Value> ds_map_keys(DsMap map);
// A value read back from a map as the handle it stores.
DsMap ds_map_from_value(const Value& id);

// ---- lists --------------------------------------------------------------
//
// Positions count from 0.

DsList ds_list_create();
void ds_list_destroy(DsList list);
bool ds_list_exists(DsList list);
void ds_list_add(DsList list, const Value& value);
std::int64_t ds_list_size(DsList list);
bool ds_list_empty(DsList list);
// Undefined for a position outside the list.
Value ds_list_find_value(DsList list, std::int64_t pos);
// The first position holding a value equal (engine ==) to value, or -1.
std::int64_t ds_list_find_index(DsList list, const Value& value);
// A position outside the list does nothing.
void ds_list_delete(DsList list, std::int64_t pos);
// Inserts before pos; pos == size appends. A negative pos or one past the
// size is a gm::Error.
void ds_list_insert(DsList list, std::int64_t pos, const Value& value);
// Replaces the value at pos; a pos past the end grows the list with 0.
// A negative pos is a gm::Error.
void ds_list_set(DsList list, std::int64_t pos, const Value& value);
void ds_list_clear(DsList list);

// ---- stacks -------------------------------------------------------------

DsStack ds_stack_create();
void ds_stack_destroy(DsStack stack);
bool ds_stack_exists(DsStack stack);
void ds_stack_push(DsStack stack, const Value& value);
// Undefined when the stack is empty.
Value ds_stack_pop(DsStack stack);
Value ds_stack_top(DsStack stack);
std::int64_t ds_stack_size(DsStack stack);
bool ds_stack_empty(DsStack stack);
void ds_stack_clear(DsStack stack);

// ---- grids --------------------------------------------------------------
//
// w columns by h rows of Values, every cell 0 at creation. Cell coordinates
// are (column x, row y), reals truncated toward zero. A read outside the
// grid is a gm::Error naming the cell and the grid's size; a write outside
// it (ds_grid_set, ds_grid_add) is skipped and reported on the debug output,
// as the engine does. Region corners (x1, y1, x2, y2, inclusive) are put in
// order and intersected with the grid: a region from row 0 to row -1 still
// touches row 0, and one wholly past an edge (a column past the last)
// touches nothing. Grid arithmetic counts true as 1 and false as 0; adding
// strings concatenates them; other kinds are a gm::Error, raised before any
// cell changes.
//
// A cell keeps a bool as the real 1 or 0 and an int64 that a double holds
// exactly as that real, so such a cell reads back as a real (equal under
// the engine's ==). While every cell is a number the grid is stored as plain
// reals, which ds_grid_real_view (engine/core/ds_grid_view.hpp) hands to
// loops directly.

DsGrid ds_grid_create(double w, double h);
void ds_grid_destroy(DsGrid grid);
bool ds_grid_exists(DsGrid grid);
std::int64_t ds_grid_width(DsGrid grid);
std::int64_t ds_grid_height(DsGrid grid);
// Keeps the cells inside both sizes; new cells are 0.
void ds_grid_resize(DsGrid grid, double w, double h);
void ds_grid_clear(DsGrid grid, const Value& value);
Value ds_grid_get(DsGrid grid, double x, double y);
void ds_grid_set(DsGrid grid, double x, double y, const Value& value);
void ds_grid_add(DsGrid grid, double x, double y, const Value& value);
void ds_grid_multiply(DsGrid grid, double x, double y, const Value& value);
// Makes dest a copy of src, sizes included.
void ds_grid_copy(DsGrid dest, DsGrid src);

void ds_grid_set_region(DsGrid grid, double x1, double y1, double x2, double y2, const Value& value);
void ds_grid_add_region(DsGrid grid, double x1, double y1, double x2, double y2, const Value& value);
void ds_grid_multiply_region(DsGrid grid, double x1, double y1, double x2, double y2, const Value& value);
// The source rectangle, intersected with src, copied into, added to or
// multiplied into dest with its first cell at (xpos, ypos); cells that fall
// outside dest are skipped.
// src and dest may be the same grid: the source is read whole first.
void ds_grid_set_grid_region(DsGrid dest, DsGrid src, double x1, double y1, double x2, double y2, double xpos,
                             double ypos);
void ds_grid_add_grid_region(DsGrid dest, DsGrid src, double x1, double y1, double x2, double y2, double xpos,
                             double ypos);
void ds_grid_multiply_grid_region(DsGrid dest, DsGrid src, double x1, double y1, double x2, double y2, double xpos,
                                  double ypos);
// Over the cells of the region inside the grid (reals only count); 0 when
// the region misses the grid.
double ds_grid_get_sum(DsGrid grid, double x1, double y1, double x2, double y2);
double ds_grid_get_mean(DsGrid grid, double x1, double y1, double x2, double y2);
double ds_grid_get_max(DsGrid grid, double x1, double y1, double x2, double y2);
double ds_grid_get_min(DsGrid grid, double x1, double y1, double x2, double y2);

} // namespace gm
