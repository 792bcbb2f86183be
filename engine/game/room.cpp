/*
 * Stores the room descriptions and carries the game from one room to the next. room_goto records
 * the wanted room; room_change_if_pending then ends the old room, frees the graveyard, starts the
 * new room and commits the instance order, once nothing is iterating. The current room's layers
 * are entries of their own, made anew at each start, so a layer id kept from an earlier room no
 * longer resolves.
 */
#include "engine/game/room.hpp"

#include <set>
#include <string>

#include "engine/core/error.hpp"
#include "engine/game/game_state.hpp"
#include "engine/game/instance_runtime.hpp"

namespace gm {
namespace detail {
namespace {

const RoomDescription& room_description(int room, const char* function) {
    auto& state = game_state();
    if (room < 0 || room >= static_cast<int>(state.rooms.size()))
        throw Error(std::string(function) + ": room " + std::to_string(room) + " does not exist");
    return state.rooms[static_cast<std::size_t>(room)];
}

// The reference points into state.layers, so it must not be kept across a room change, which
// clears that list.
const RoomLayer& room_layer(int layer, const char* function) {
    for (const auto& entry : game_state().layers) {
        if (entry.id == layer)
            return entry;
    }
    throw Error(std::string(function) + ": " + std::to_string(layer) + " is not a layer of the room");
}

void room_start(GameState& state, int room) {
    // a copy: creation code may add rooms, which moves the stored ones
    const RoomDescription description = room_description(room, "room_goto");
    // The room index and the layers are set before any instance is made: Create and creation code
    // may ask for the current room, and layer_get_id below searches the new layer list.
    state.room = room;
    state.layers.clear();
    for (const auto& layer : description.layers)
        state.layers.push_back(RoomLayer{state.next_layer_id++, layer.name, layer.depth});
    for (const auto& placed : description.instances)
        instance_create_placed(placed.x, placed.y, layer_get_id(placed.layer), placed.object, placed.creation_code);
    if (description.creation_code)
        description.creation_code();
}

} // namespace

void room_end(GameState& state) {
    // every Clean Up runs while all instances are still there to be read;
    // instances a Clean Up makes get theirs in a later round
    IterationScope hold(state);
    // Rounds repeat until one passes in which no living instance had a Clean Up left to take.
    for (bool again = true; again;) {
        again = false;
        // Walking a copy lets Clean Up code change the order and created lists without upsetting
        // this loop.
        std::vector<Object*> everyone;
        everyone.reserve(state.instances.size());
        for (Object* inst : state.order) everyone.push_back(inst);
        for (Object* inst : state.created) everyone.push_back(inst);
        for (Object* inst : everyone) {
            if (inst->alive() && InstanceAccess::take_clean_up(*inst)) {
                again = true;
                SelfScope scope(state, inst, nullptr);
                inst->on_clean_up();
            }
        }
        state.order.clear();
        for (Object* inst : everyone) {
            if (inst->alive())
                state.order.push_back(inst);
        }
        state.created.clear();
        // Sorting matters only when another round will walk the list; after the last round it is
        // emptied anyway.
        if (again)
            std::sort(state.order.begin(), state.order.end(), [](const Object* a, const Object* b) {
                return InstanceAccess::serial(*a) < InstanceAccess::serial(*b);
            });
    }
    for (auto& [id, inst] : state.instances) {
        InstanceAccess::set_dead(*inst);
        // Ownership moves to the graveyard instead of ending here, so the objects outlive this
        // function until graveyard_free.
        state.graveyard.push_back(std::move(inst));
    }
    state.instances.clear();
    state.order.clear();
    for (auto& list : state.handlers) list.clear();
    state.order_has_dead = false;
    state.order_changed = true;
    state.layers.clear();
    state.room = -1;
}

void room_change_if_pending(GameState& state) {
    while (state.pending_room >= 0 && state.iterating == 0) {
        // The request is cleared before the work begins, so a room_goto made during the change is
        // not wiped out; if it is still pending afterwards, the loop takes it up.
        const int room = std::exchange(state.pending_room, -1);
        room_end(state);
        graveyard_free(state);
        room_start(state, room);
        order_commit(state, false);
    }
}

} // namespace detail

// All checks come before the push_back, so a refused description leaves the room list as it was.
// The set of layer names serves twice: to find duplicates, then to look up each placed instance's
// layer.
int room_add(RoomDescription room) {
    std::set<std::string> names;
    for (const auto& layer : room.layers) {
        if (!names.insert(layer.name).second)
            throw Error("room_add: room \"" + room.name + "\" has two layers named \"" + layer.name + "\"");
    }
    for (const auto& placed : room.instances) {
        if (!names.count(placed.layer))
            throw Error("room_add: room \"" + room.name + "\" has no layer \"" + placed.layer + "\"");
        if (!object_exists(placed.object))
            throw Error("room_add: object " + std::to_string(placed.object) + " placed in room \"" + room.name +
                        "\" does not exist");
    }
    auto& state = detail::game_state();
    state.rooms.push_back(std::move(room));
    // The new room is the last one: with two rooms already stored, the third gets index 2.
    return static_cast<int>(state.rooms.size()) - 1;
}

int room_current() { return detail::game_state().room; }

// The name is returned by reference into the stored rooms, which a later room_add may move.
const std::string& room_get_name(int room) { return detail::room_description(room, "room_get_name").name; }

bool room_exists(int room) { return room >= 0 && room < static_cast<int>(detail::game_state().rooms.size()); }

void room_goto(int room) {
    // Called only for its check, so a bad index fails in the caller and not later during the
    // change.
    detail::room_description(room, "room_goto");
    auto& state = detail::game_state();
    // A second request before the change replaces the first.
    state.pending_room = room;
    // Changing at once is left to calls with no frame, iteration or running instance, since the
    // change would otherwise retire instances whose events are still on the stack.
    if (!state.in_frame && state.iterating == 0 && state.self == nullptr)
        detail::room_change_if_pending(state);
}

int layer_get_id(const std::string& name) {
    for (const auto& entry : detail::game_state().layers) {
        if (entry.name == name)
            return entry.id;
    }
    return -1;
}

const std::string& layer_get_name(int layer) { return detail::room_layer(layer, "layer_get_name").name; }

double layer_get_depth(int layer) { return detail::room_layer(layer, "layer_get_depth").depth; }

} // namespace gm
