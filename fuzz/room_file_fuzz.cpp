// Arbitrary text as a room file. Text it refuses is refused with a gm::Error
// naming the room; a room it reads places only objects that exist, on the
// layers it names, and written back out as a room file it reads again as
// the same room. Adding it to the game either refuses it with a gm::Error
// or adds exactly that room.
#include "engine/core/error.hpp"
#include "engine/engine_shutdown.hpp"
#include "engine/game/object.hpp"
#include "engine/game/object_registry.hpp"
#include "engine/game/room.hpp"
#include "engine/game/room_file.hpp"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

struct Crate : gm::Object {};
struct Lamp : gm::Object {};

// A fresh engine for every input, so that the rooms added do not pile up.
void fresh_game() {
    gm::engine_shutdown();
    gm::object_add<Crate>("OCrate");
    gm::object_add<Lamp>("OLamp");
}

std::string room_text(const gm::RoomDescription& room) {
    nlohmann::json layers = nlohmann::json::array();
    for (const auto& layer : room.layers) layers.push_back({{"name", layer.name}, {"depth", layer.depth}});
    nlohmann::json instances = nlohmann::json::array();
    for (const auto& placed : room.instances)
        instances.push_back({{"layer", placed.layer},
                             {"object", gm::object_get_name(placed.object)},
                             {"x", placed.x},
                             {"y", placed.y}});
    return nlohmann::json{{"layers", layers}, {"instances", instances}}.dump();
}

bool same(const gm::RoomDescription& a, const gm::RoomDescription& b) {
    if (a.name != b.name || a.layers.size() != b.layers.size() || a.instances.size() != b.instances.size())
        return false;
    for (std::size_t i = 0; i < a.layers.size(); ++i)
        if (a.layers[i].name != b.layers[i].name || a.layers[i].depth != b.layers[i].depth)
            return false;
    for (std::size_t i = 0; i < a.instances.size(); ++i) {
        const auto& x = a.instances[i];
        const auto& y = b.instances[i];
        if (x.layer != y.layer || x.object != y.object || x.x != y.x || x.y != y.y)
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fresh_game();
    const std::string text(reinterpret_cast<const char*>(data), size);
    gm::RoomDescription room;
    try {
        room = gm::room_description_from_json("RmFuzz", text);
    } catch (const gm::Error& e) {
        if (std::string(e.what()).rfind("room \"RmFuzz\": ", 0) != 0)
            std::abort();
        return 0;
    }
    if (room.name != "RmFuzz")
        std::abort();
    for (const auto& placed : room.instances)
        if (!gm::object_exists(placed.object))
            std::abort();
    const gm::RoomDescription again = gm::room_description_from_json("RmFuzz", room_text(room));
    if (!same(room, again))
        std::abort();

    try {
        if (gm::room_add(room) != 0 || gm::room_get_name(0) != "RmFuzz" || gm::room_exists(1))
            std::abort();
    } catch (const gm::Error&) {
        if (gm::room_exists(0))
            std::abort();
    }
    return 0;
}
