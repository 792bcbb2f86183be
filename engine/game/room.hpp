#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/game/object.hpp"

namespace gm {

// A room as the game defines it: its layers and the instances placed in it.
struct RoomDescription {
    struct Layer {
        std::string name;
        double depth = 0.0;
    };
    struct Placed {
        std::string layer; // the name of one of the room's layers
        ObjectIndex object = -1;
        double x = 0.0;
        double y = 0.0;
        // the instance's creation code, run right after its Create
        std::function<void(Object&)> creation_code;
    };
    std::string name;
    std::vector<Layer> layers;
    std::vector<Placed> instances; // created in this order
    // the room's creation code, run after every placed instance's Create and
    // creation code
    std::function<void()> creation_code;
};

// Adds a room; indices count from 0 in the order of adding. A placed
// instance on a layer the room does not have, of an object that does not
// exist, or two layers of one name are a gm::Error, so a bad description
// fails here rather than at its start.
int room_add(RoomDescription room);
// The current room, -1 before the first start.
int room_current();
const std::string& room_get_name(int room);
bool room_exists(int room);

// Asks for a change to `room`. It takes effect at the end of the current
// event phase of the frame (all instances still get this phase), or at the
// end of the call when it comes from outside a frame: every instance of the
// old room gets Clean Up, all of them still readable until the last Clean
// Up ran, then they are gone and the new room starts. A room that does not
// exist is a gm::Error.
void room_goto(int room);

// The layers of the current room. Ids are unique while the engine runs.
// layer_get_id answers -1 for a name the room does not have; the others
// are a gm::Error for an id that is not a layer of the room.
int layer_get_id(const std::string& name);
const std::string& layer_get_name(int layer);
double layer_get_depth(int layer);

} // namespace gm
