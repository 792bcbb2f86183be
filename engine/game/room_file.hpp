#pragma once

// Rooms written as data: a JSON text of the room's layers and placed
// instances, and the manifest's rooms.

#include <functional>
#include <string>

#include "engine/game/room.hpp"

namespace gm {

// Reads {"layers": [{"name": ..., "depth": ...}, ...], "instances":
// [{"layer": ..., "object": "<object name>", "x": ..., "y": ...}, ...]} as
// a room named `name`; "instances" may be left out. Objects are named, so
// they must be registered first. Malformed text, a missing or mistyped
// field or an unknown object is a gm::Error naming the room and the fault.
RoomDescription room_description_from_json(const std::string& name, const std::string& text);

// Adds the manifest's rooms (kind "room", one JSON file each, read as
// above) in index order; their indices must run 0, 1, 2, ... after the
// rooms added so far, so the game's room numbers hold. Returns how many
// were added; a gap, an unreadable file or a bad room is a gm::Error, and
// then no room is added.
int room_add_from_manifest();

// Sets the creation code of a room already added (rooms read from data
// carry none).
void room_set_creation_code(int room, std::function<void()> code);

} // namespace gm
