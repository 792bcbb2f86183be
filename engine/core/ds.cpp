/*
 * Keeps maps, lists and stacks of Values as standard containers in pools of the shared core state,
 * where a handle carries just the pool id. Operations look their container up by that id and pass
 * their own name for the error text, while the destroy functions and the tests for a live handle
 * accept a dead id. Map keys are screened before they reach the ordered container: writers throw
 * on an unusable key, readers treat it as absent. Destroying or clearing a map detaches its
 * entries first and then releases the children it owns, which recurses through nested maps.
 */
#include "engine/core/ds.hpp"

#include "engine/core/core_state.hpp"
#include "engine/core/ds_data.hpp"

#include <algorithm>
#include <cmath>
#include <functional>

namespace gm {

// ---- maps ---------------------------------------------------------------

namespace {

// The three numeric kinds share rank 0 so that MapKeyLess compares them by value; giving one its
// own rank would make 1 and true different keys. The ranks also fix the order in which a map is
// walked.
int key_rank(const Value& v) {
    switch (v.kind()) {
    case Value::Kind::Real:
    case Value::Kind::Int64:
    case Value::Kind::Bool: return 0;
    case Value::Kind::String: return 1;
    case Value::Kind::Pointer: return 2;
    case Value::Kind::Array: return 3;
    case Value::Kind::Struct: return 4;
    case Value::Kind::Object: return 5;
    case Value::Kind::Function: return 6;
    case Value::Kind::Undefined: return 7;
    }
    return 7;
}

// Only the address counts: two arrays with equal contents are two different keys, and one array
// reached through two Values is the same key.
const void* identity(const Value& v) {
    switch (v.kind()) {
    case Value::Kind::Pointer: return v.as_ptr().address;
    case Value::Kind::Array: return v.as_array().get();
    case Value::Kind::Struct: return v.as_struct().get();
    case Value::Kind::Object: return v.as_object_ref().pointer.get();
    case Value::Kind::Function: return v.as_function().get();
    default: return nullptr;
    }
}

// NaN has to stay out because it compares false with every number, so the map's ordering would
// take it as equal to all of them. The is_numeric test comes first so that as_real is asked of
// numbers alone. Infinities are accepted.
bool usable_key(const Value& key) { return !key.is_undefined() && !(key.is_numeric() && std::isnan(key.as_real())); }

using detail::MapData;
using detail::MapEntry;
using detail::MapOwned;

detail::Pool<MapData>& maps() { return detail::core_state().maps; }
detail::Pool<detail::ListData>& lists() { return detail::core_state().lists; }
detail::Pool<detail::StackData>& stacks() { return detail::core_state().stacks; }

void require_key(const char* function, const Value& key) {
    if (!usable_key(key)) {
        throw Error(std::string(function) + ": a map key cannot be " + (key.is_undefined() ? "undefined" : "NaN"));
    }
}

// The child's id was stored as a real, so it is turned back into an integer here. A child that was
// already destroyed through its own handle is no problem, since both destroy calls ignore a dead
// id.
void release(const MapEntry& entry) {
    if (entry.owned == MapOwned::Map) {
        ds_map_destroy(DsMap(entry.value.as_int64()));
    } else if (entry.owned == MapOwned::List) {
        ds_list_destroy(DsList(entry.value.as_int64()));
    }
}

// Takes the entries by value, so the loop runs over a container no handle can reach, whatever the
// nested destroy calls do to the pools.
void release_all(MapData entries) {
    for (const auto& [key, entry] : entries) {
        release(entry);
    }
}

} // namespace

namespace detail {

// Keys are equal when neither is less: Int64 1 and true both have rank 0 and compare as 1.0, so
// they share an entry. The number 2 against the string "1" is settled by rank, 0 before 1, without
// looking at the contents.
bool MapKeyLess::operator()(const Value& a, const Value& b) const {
    int ra = key_rank(a), rb = key_rank(b);
    if (ra != rb) {
        return ra < rb;
    }
    if (ra == 0) {
        return a.as_real() < b.as_real();
    }
    if (ra == 1) {
        return a.as_string() < b.as_string();
    }
    // std::less orders unrelated pointers consistently, which the built-in < does not promise. The
    // resulting order follows addresses, so it can differ between runs.
    return std::less<const void*>()(identity(a), identity(b));
}

} // namespace detail

DsMap ds_map_create() { return DsMap(maps().add({})); }

void ds_map_destroy(DsMap map) {
    MapData* data = detail::find_if_alive(&detail::CoreState::maps, map.id);
    if (data == nullptr) {
        return;
    }
    // unregister first, so that a map added to itself is not destroyed twice
    MapData entries = std::move(*data);
    // From here `data` is dangling and only `entries` may be used. With the id gone, a cycle such
    // as A owning B owning A also ends: the inner destroy of A finds nothing and returns.
    maps().erase(map.id);
    release_all(std::move(entries));
}

bool ds_map_is_map(DsMap map) { return detail::exists_if_alive(&detail::CoreState::maps, map.id); }

// An unusable key is simply absent here, but a dead map handle still throws.
bool ds_map_exists(DsMap map, const Value& key) {
    MapData& data = maps().get(map.id, "ds_map_exists");
    return usable_key(key) && data.count(key) > 0;
}

// Replacing an entry that owned a child resets the ownership to None and leaves the child alive,
// reachable through its own handle.
void ds_map_set(DsMap map, const Value& key, const Value& value) {
    MapData& data = maps().get(map.id, "ds_map_set");
    require_key("ds_map_set", key);
    data[key] = MapEntry{value, MapOwned::None};
}

bool ds_map_add(DsMap map, const Value& key, const Value& value) {
    MapData& data = maps().get(map.id, "ds_map_add");
    require_key("ds_map_add", key);
    // emplace leaves an existing entry as it was, ownership included, and `second` is false in
    // that case.
    return data.emplace(key, MapEntry{value, MapOwned::None}).second;
}

// Ownership is recorded in the entry and not in the value: ds_map_find_value gives back a plain
// number, which ds_map_from_value turns into a handle again.
void ds_map_add_map(DsMap map, const Value& key, DsMap child) {
    MapData& data = maps().get(map.id, "ds_map_add_map");
    require_key("ds_map_add_map", key);
    data[key] = MapEntry{Value(static_cast<double>(child.id)), MapOwned::Map};
}

void ds_map_add_list(DsMap map, const Value& key, DsList child) {
    MapData& data = maps().get(map.id, "ds_map_add_list");
    require_key("ds_map_add_list", key);
    data[key] = MapEntry{Value(static_cast<double>(child.id)), MapOwned::List};
}

// A stored undefined and an absent key give the same result; ds_map_exists tells them apart.
Value ds_map_find_value(DsMap map, const Value& key) {
    MapData& data = maps().get(map.id, "ds_map_find_value");
    if (!usable_key(key)) {
        return Value();
    }
    auto it = data.find(key);
    return it == data.end() ? Value() : it->second.value;
}

void ds_map_delete(DsMap map, const Value& key) {
    MapData& data = maps().get(map.id, "ds_map_delete");
    if (usable_key(key)) {
        // Erases the entry alone. An owned child is not destroyed with it, unlike in ds_map_clear
        // and ds_map_destroy.
        data.erase(key);
    }
}

void ds_map_clear(DsMap map) {
    MapData& data = maps().get(map.id, "ds_map_clear");
    MapData entries = std::move(data);
    // A moved-from map is valid but not guaranteed empty, hence the explicit clear. It must come
    // before release_all, after which `data` is not touched again because the nested destroys may
    // change the pool.
    data.clear();
    release_all(std::move(entries));
}

std::int64_t ds_map_size(DsMap map) { return static_cast<std::int64_t>(maps().get(map.id, "ds_map_size").size()); }
bool ds_map_empty(DsMap map) { return maps().get(map.id, "ds_map_empty").empty(); }

Value ds_map_find_first(DsMap map) {
    MapData& data = maps().get(map.id, "ds_map_find_first");
    return data.empty() ? Value() : data.begin()->first;
}

Value ds_map_find_last(DsMap map) {
    MapData& data = maps().get(map.id, "ds_map_find_last");
    return data.empty() ? Value() : data.rbegin()->first;
}

// The walk restarts from the key itself, so that key must still be in the map: deleting the
// current key before asking for the next one ends the walk. With keys 1, 5 and "a", the key after
// 1 is 5 and the one after "a" is undefined.
Value ds_map_find_next(DsMap map, const Value& key) {
    MapData& data = maps().get(map.id, "ds_map_find_next");
    if (!usable_key(key)) {
        return Value();
    }
    auto it = data.find(key);
    if (it == data.end() || ++it == data.end()) {
        return Value();
    }
    return it->first;
}

// Returns a copy in walking order, so a caller can change the map while looping over the keys.
std::vector<Value> ds_map_keys(DsMap map) {
    MapData& data = maps().get(map.id, "ds_map_keys");
    std::vector<Value> keys;
    keys.reserve(data.size());
    for (const auto& entry : data) {
        keys.push_back(entry.first);
    }
    return keys;
}

DsMap ds_map_from_value(const Value& id) { return DsMap(id.as_int64()); }

// ---- lists --------------------------------------------------------------

DsList ds_list_create() { return DsList(lists().add({})); }
void ds_list_destroy(DsList list) { detail::erase_if_alive(&detail::CoreState::lists, list.id); }

bool ds_list_exists(DsList list) { return detail::exists_if_alive(&detail::CoreState::lists, list.id); }
void ds_list_add(DsList list, const Value& value) { lists().get(list.id, "ds_list_add").push_back(value); }

std::int64_t ds_list_size(DsList list) {
    return static_cast<std::int64_t>(lists().get(list.id, "ds_list_size").size());
}

bool ds_list_empty(DsList list) { return lists().get(list.id, "ds_list_empty").empty(); }

Value ds_list_find_value(DsList list, std::int64_t pos) {
    auto& items = lists().get(list.id, "ds_list_find_value");
    // The signed comparison has to precede the cast, which would turn -1 into a huge index.
    if (pos < 0 || pos >= static_cast<std::int64_t>(items.size())) {
        return Value();
    }
    return items[static_cast<std::size_t>(pos)];
}

std::int64_t ds_list_find_index(DsList list, const Value& value) {
    auto& items = lists().get(list.id, "ds_list_find_index");
    auto it = std::find(items.begin(), items.end(), value);
    return it == items.end() ? -1 : static_cast<std::int64_t>(it - items.begin());
}

// Later items move down one place: deleting position 1 of [a, b, c] leaves c at position 1, so a
// forward loop must not advance after a delete.
void ds_list_delete(DsList list, std::int64_t pos) {
    auto& items = lists().get(list.id, "ds_list_delete");
    if (pos >= 0 && pos < static_cast<std::int64_t>(items.size())) {
        items.erase(items.begin() + pos);
    }
}

void ds_list_insert(DsList list, std::int64_t pos, const Value& value) {
    auto& items = lists().get(list.id, "ds_list_insert");
    if (pos < 0 || pos > static_cast<std::int64_t>(items.size())) {
        throw Error("ds_list_insert: position " + std::to_string(pos) + " is outside list " + std::to_string(list.id) +
                    " of size " + std::to_string(items.size()));
    }
    items.insert(items.begin() + pos, value);
}

void ds_list_set(DsList list, std::int64_t pos, const Value& value) {
    auto& items = lists().get(list.id, "ds_list_set");
    if (pos < 0) {
        throw Error("ds_list_set: negative position " + std::to_string(pos) + " in list " + std::to_string(list.id));
    }
    // Growth is left to array_set: setting position 3 of a list holding only 5 gives 5, 0, 0 and
    // then the value.
    array_set(items, pos, value);
}

void ds_list_clear(DsList list) { lists().get(list.id, "ds_list_clear").clear(); }

// ---- stacks -------------------------------------------------------------

DsStack ds_stack_create() { return DsStack(stacks().add({})); }
void ds_stack_destroy(DsStack stack) { detail::erase_if_alive(&detail::CoreState::stacks, stack.id); }

bool ds_stack_exists(DsStack stack) { return detail::exists_if_alive(&detail::CoreState::stacks, stack.id); }
void ds_stack_push(DsStack stack, const Value& value) { stacks().get(stack.id, "ds_stack_push").push_back(value); }

Value ds_stack_pop(DsStack stack) {
    auto& items = stacks().get(stack.id, "ds_stack_pop");
    if (items.empty()) {
        return Value();
    }
    // The value is moved out first because pop_back destroys the element that `items.back()`
    // refers to.
    Value top = std::move(items.back());
    items.pop_back();
    return top;
}

Value ds_stack_top(DsStack stack) {
    auto& items = stacks().get(stack.id, "ds_stack_top");
    return items.empty() ? Value() : items.back();
}

std::int64_t ds_stack_size(DsStack stack) {
    return static_cast<std::int64_t>(stacks().get(stack.id, "ds_stack_size").size());
}

bool ds_stack_empty(DsStack stack) { return stacks().get(stack.id, "ds_stack_empty").empty(); }
void ds_stack_clear(DsStack stack) { stacks().get(stack.id, "ds_stack_clear").clear(); }

} // namespace gm
