#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <random>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/game/collision_mask_bounds.hpp"
#include "engine/game/motion_settings.hpp"
#include "engine/game/gui_state.hpp"
#include "engine/game/object.hpp"
#include "engine/game/object_registry.hpp"
#include "engine/game/room.hpp"

namespace gm::detail {

// A layer of the current room.
struct RoomLayer {
    int id = -1;
    std::string name;
    double depth = 0.0;
};

// Everything the game runtime keeps: the objects, the rooms, the instances
// of the current room and the random generator.
struct GameState {
    std::vector<ObjectInfo> objects; // by object index
    std::unordered_map<std::type_index, ObjectIndex> object_of_type;

    std::vector<RoomDescription> rooms;
    int room = -1;
    int pending_room = -1; // asked for by room_goto, -1 for none
    std::vector<RoomLayer> layers;
    int next_layer_id = 0;

    // every instance not yet dead, by id
    std::unordered_map<InstanceId, std::unique_ptr<Object>> instances;
    // the live instances in dispatch order (depth high to low, then
    // creation); fixed while an iteration runs
    std::vector<Object*> order;
    // made while an iteration ran: joins `order` when the outermost ends
    std::vector<Object*> created;
    bool order_has_dead = false;
    bool order_changed = false;
    bool depth_changed = false; // a depth was set since the last sort
    // the instances whose alarms run, each once (Alarms::arm)
    std::vector<Object*> armed;
    // for each Event, the instances of `order` whose class handles it, so a
    // phase costs nothing for instances without the event
    std::array<std::vector<Object*>, static_cast<std::size_t>(Event::count)> handlers;
    int iterating = 0; // nesting of event phases and with-loops
    // destroyed instances, kept readable until the frame or room ends
    std::vector<std::unique_ptr<Object>> graveyard;
    InstanceId next_id = first_instance_id;
    std::uint64_t next_serial = 0;

    Object* self = nullptr;  // the instance whose event or with-body runs
    Object* other = nullptr; // in a with-body, the instance that ran it
    bool in_frame = false;

    std::mt19937 random{0u};
    std::uint32_t random_seed = 0;
    bool random_seeds_fixed = false; // randomize draws its seed (deterministic mode)

    // sprites never change their pixels, and their ids are never reused, so
    // a mask's bounds are worked out once per sprite
    std::unordered_map<std::int64_t, SpriteMaskBounds> mask_bounds;
    PotentialSettings potential;

    GuiState gui;

    double score = 0.0; // the engine's built-in global score

    GameState() = default;
    GameState(const GameState&) = delete;
    GameState& operator=(const GameState&) = delete;
};

// The game state of the process, part of the engine state.
GameState& game_state();
// Frees every instance without running its events (engine shutdown).
void game_release(GameState& state);

} // namespace gm::detail
