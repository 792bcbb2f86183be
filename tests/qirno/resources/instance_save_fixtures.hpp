#pragma once

// A small game world for the save tests and the save fuzz target: objects
// with and without declared properties (one of every type), a parent chain,
// a room of two layers, and assets of every kind a property can name.

#include "qirno/resources/instance_save.hpp"

#include "engine/core/buffer.hpp"
#include "engine/game/object.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace qirno_test {

// Objects: "OCrate" declares mass (Real), label (String) and locked (Bool);
// "OBarrel" is its child and adds spin (Vec3); "OSmallBarrel" is the
// barrel's child and declares nothing; "ORock" declares nothing; "OGadget"
// declares one property of every type, named after it ("Bool", "Color",
// ..., "Vec4"). Every object's Create sets mass to 99, so a test sees that
// loaded values come after it, and gives each property its object declares
// a value. The room "rmSave" has the layers
// "Instances" (depth 0) and "Back" (depth 100); "rmSpare" exists to be
// named. The asset manifest holds one asset of each manifest kind, named
// "<kind>Main" at index 0 and "<kind>Alt" at index 1.
struct SaveWorld {
    gm::ObjectIndex crate = -1;
    gm::ObjectIndex barrel = -1;
    gm::ObjectIndex smallBarrel = -1;
    gm::ObjectIndex rock = -1;
    gm::ObjectIndex gadget = -1;
    int room = -1;
};

// Starts the engine and the library afresh and builds the world in them;
// the manifest is written into `folder`.
SaveWorld save_world_start(const std::string& folder);
// The engine's half alone: a fresh engine with the objects and rooms made
// again under the same indices and the room started. The declarations of
// the library's half stay valid, as they name objects by index; the engine
// resources the library made at its start-up are gone, so only code that
// does not draw (the fuzz target) restarts this way.
SaveWorld save_world_restart();
// Shuts both down; the engine's shutdown forgets the manifest.
void save_world_stop();

// Makes an OGadget at (x, y) on `layer` whose every property holds a value
// that `seed` varies.
gm::InstanceId make_gadget(double x, double y, const std::string& layer, int seed);

// Little-endian bytes of a save block, built field by field.
class SaveBytes {
public:
    SaveBytes& u8(std::uint64_t value) { return put(value, 1); }
    SaveBytes& u16(std::uint64_t value) { return put(value, 2); }
    SaveBytes& u32(std::uint64_t value) { return put(value, 4); }
    SaveBytes& u64(std::uint64_t value) { return put(value, 8); }
    SaveBytes& f32(float value);
    SaveBytes& str(const std::string& text);
    const std::vector<std::uint8_t>& bytes() const { return bytes_; }

private:
    SaveBytes& put(std::uint64_t value, int size);
    std::vector<std::uint8_t> bytes_;
};

// A growing buffer holding the bytes, its position at 0.
gm::Buffer buffer_of(const std::vector<std::uint8_t>& bytes);
// The buffer's bytes from `from` up to its position.
std::vector<std::uint8_t> bytes_written(gm::Buffer buffer, std::int64_t from = 0);
// What a save of every instance writes: a picture of the room to compare.
std::vector<std::uint8_t> room_save();

} // namespace qirno_test
