/*
 * Turns JSON texts into room descriptions and adds the manifest's rooms as one batch.
 * room_add_from_manifest sorts the entries, reads each file through room_description_from_json and
 * then passes the results to room_add, undoing the batch if one is refused. Object names become
 * indices during the reading, while layer names stay text until room_add compares them with the
 * room's layers.
 */
#include "engine/game/room_file.hpp"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/error.hpp"
#include "engine/core/json.hpp"
#include "engine/game/game_state.hpp"
#include "engine/game/object_registry.hpp"
#include "engine/core/asset_files.hpp"
#include "engine/core/asset_manifest.hpp"

namespace gm {
namespace {

[[noreturn]] void fault(const std::string& room, const std::string& what) {
    throw Error("room \"" + room + "\": " + what);
}

// Looks up a required field and checks its type before handing it out. The reference points into
// `object`, so the parsed document must outlive it.
const nlohmann::json& member(const std::string& room, const nlohmann::json& object, const char* key,
                             nlohmann::json::value_t kind, const char* where) {
    auto found = object.find(key);
    // number_float stands for any number here, so both 3 and 3.5 pass; the other kinds must match
    // exactly.
    const bool number_wanted = kind == nlohmann::json::value_t::number_float;
    if (found == object.end() || (number_wanted ? !found->is_number() : found->type() != kind))
        fault(room, std::string(where) + " needs \"" + key + "\" as a " +
                        (number_wanted                             ? "number"
                         : kind == nlohmann::json::value_t::string ? "string"
                                                                   : "list"));
    return *found;
}

} // namespace

RoomDescription room_description_from_json(const std::string& name, const std::string& text) {
    using value_t = nlohmann::json::value_t;
    const nlohmann::json doc = json_parse_text("room \"" + name + "\": the text", text);
    if (!doc.is_object())
        fault(name, "the text is not a JSON object");
    RoomDescription room;
    room.name = name;
    for (const auto& layer : member(name, doc, "layers", value_t::array, "the room")) {
        if (!layer.is_object())
            fault(name, "a layer is not an object");
        room.layers.push_back({member(name, layer, "name", value_t::string, "a layer").get<std::string>(),
                               member(name, layer, "depth", value_t::number_float, "a layer").get<double>()});
    }
    // Only an absent key means no instances; a null or an object under that key is still a fault,
    // because member asks for a list.
    if (doc.contains("instances")) {
        for (const auto& placed : member(name, doc, "instances", value_t::array, "the room")) {
            if (!placed.is_object())
                fault(name, "a placed instance is not an object");
            const auto object = member(name, placed, "object", value_t::string, "a placed instance").get<std::string>();
            const ObjectIndex index = object_get_index(object);
            // A negative index means the name is not registered.
            if (index < 0)
                fault(name, "no object is named \"" + object + "\"");
            RoomDescription::Placed entry;
            entry.layer = member(name, placed, "layer", value_t::string, "a placed instance").get<std::string>();
            entry.object = index;
            entry.x = member(name, placed, "x", value_t::number_float, "a placed instance").get<double>();
            entry.y = member(name, placed, "y", value_t::number_float, "a placed instance").get<double>();
            room.instances.push_back(std::move(entry));
        }
    }
    return room;
}

int room_add_from_manifest() {
    std::vector<AssetEntry> entries = detail::asset_manifest_of_kind("room");
    std::sort(entries.begin(), entries.end(),
              [](const AssetEntry& a, const AssetEntry& b) { return a.index < b.index; });
    // Marks where this batch starts, both for the expected indices and for the undo below.
    const int first = static_cast<int>(detail::game_state().rooms.size());
    // every room is read and checked before the first is added
    std::vector<RoomDescription> rooms;
    for (const AssetEntry& entry : entries) {
        // With two rooms already added, the entries must be numbered 2, 3, 4 and so on. Indices 2
        // and 4 fail at the second entry, where 3 is expected, and a repeated 2 fails there as
        // well.
        const int expected = first + static_cast<int>(rooms.size());
        if (entry.index != expected)
            fault(entry.name, "its index " + std::to_string(entry.index) + " should be " + std::to_string(expected));
        // Checked before files.front() below, which needs a list that is not empty.
        if (entry.files.size() != 1)
            fault(entry.name, "a room lists one file");
        const std::string path = data_directory() + "/" + entry.files.front();
        rooms.push_back(room_description_from_json(
            entry.name, detail::asset_file_read_text("room " + entry.name, path, detail::asset_text_bytes_max)));
    }
    try {
        for (auto& room : rooms) room_add(std::move(room));
    } catch (...) {
        // room_add appends at the end, so cutting the list back to its earlier length removes just
        // the rooms of this batch; the same error is then passed on.
        detail::game_state().rooms.resize(static_cast<std::size_t>(first));
        throw;
    }
    return static_cast<int>(rooms.size());
}

// Replaces any code the room had, and an empty function leaves it with none. room_start works on a
// copy of the description, so a change made while that room is starting counts from its next
// start.
void room_set_creation_code(int room, std::function<void()> code) {
    auto& rooms = detail::game_state().rooms;
    if (room < 0 || room >= static_cast<int>(rooms.size()))
        throw Error("room_set_creation_code: room " + std::to_string(room) + " does not exist");
    rooms[static_cast<std::size_t>(room)].creation_code = std::move(code);
}

} // namespace gm
