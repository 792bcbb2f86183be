/*
 * Builds the little game world that saves are tried on, and turns save data into plain bytes and
 * back. A full start shuts down what ran before, writes and loads an asset manifest, registers
 * objects and rooms, and then declares the properties by object index. A restart renews only the
 * engine's half, so objects have to be registered in the same order for those declarations to stay
 * right. The manifest's path is kept between the two for that reason. One function fills a
 * gadget's properties, both in its Create and when a test asks for other values.
 */
#include "tests/qirno/resources/instance_save_fixtures.hpp"

#include "qirno/math/color.hpp"
#include "qirno/math/quaternion.hpp"
#include "qirno/math/vec2.hpp"
#include "qirno/math/vec3.hpp"
#include "qirno/math/vec4.hpp"
#include "qirno/resources/object_properties.hpp"
#include "qirno/startup.hpp"

#include "engine/core/error.hpp"
#include "engine/engine_shutdown.hpp"
#include "engine/game/frame.hpp"
#include "engine/game/instance.hpp"
#include "engine/game/object_registry.hpp"
#include "engine/game/room.hpp"
#include "engine/core/asset_manifest.hpp"

#include <bit>
#include <fstream>
#include <memory>

namespace qirno_test {

namespace {

// Like a game's own objects, each gives every property it declares a value
// in its Create, so that a block written before a declaration was added
// still loads into instances that save.
struct Crate : gm::Object {
    void on_create() override {
        variable_set("mass", 99.0);
        variable_set("label", "");
        variable_set("locked", false);
    }
};
// Calls the crate's Create first, as a barrel inherits the crate's declared properties and each of
// them needs a value before it can be saved. Every barrel gets a QIRNO_Vec3 of its own, so
// changing one leaves the others alone.
struct Barrel : Crate {
    void on_create() override {
        Crate::on_create();
        variable_set("spin", gm::Value::object(std::make_shared<QIRNO_Vec3>()));
    }
};
struct SmallBarrel : Barrel {};
// A Crate in C++ only: it is registered without a parent object, so saving all crates leaves rocks
// out. Its instances do carry mass, label and locked, but as no property is declared for them, a
// save does not write them.
struct Rock : Crate {};
struct Gadget : Crate {
    void on_create() override;
};

// Writes two assets for each kind, such as "soundMain" at index 0 and "soundAlt" at index 1. The
// stream closes when the function returns, so the file is complete before the caller loads it.
void write_manifest(const std::string& path) {
    std::ofstream out(path);
    out << "{\"assets\": [";
    const char* kinds[] = {"font", "path", "script", "shader", "sound", "sprite", "tileset", "timeline"};
    bool first = true;
    for (const char* kind : kinds)
        for (int index = 0; index < 2; ++index) {
            out << (first ? "" : ",") << "{\"kind\": \"" << kind << "\", \"index\": " << index << ", \"name\": \""
                << kind << (index == 0 ? "Main" : "Alt") << "\", \"files\": []}";
            first = false;
        }
    out << "]}";
}

// The objects and rooms, in a fresh engine.
SaveWorld build_world() {
    // Parents are registered before their children, and the order here sets the indices that the
    // property declarations rely on after a restart. Adding an object in the middle shifts those
    // behind it.
    SaveWorld world;
    world.crate = gm::object_add<Crate>("OCrate");
    world.barrel = gm::object_add<Barrel, Crate>("OBarrel");
    world.smallBarrel = gm::object_add<SmallBarrel, Barrel>("OSmallBarrel");
    world.rock = gm::object_add<Rock>("ORock");
    world.gadget = gm::object_add<Gadget>("OGadget");
    gm::RoomDescription room;
    room.name = "rmSave";
    room.layers = {{"Instances", 0.0}, {"Back", 100.0}};
    world.room = gm::room_add(std::move(room));
    // The second room gives the gadgets' GMRoom value of 1 something to name, as a save stores
    // rooms by name.
    gm::RoomDescription spare;
    spare.name = "rmSpare";
    spare.layers = {{"Instances", 0.0}};
    gm::room_add(std::move(spare));
    // The room has to be running before a test can put instances on its layers.
    gm::game_start(world.room);
    return world;
}

} // namespace

namespace {
// The manifest save_world_start() wrote: the engine forgets it on shutdown.
std::string& world_manifest() {
    static std::string path;
    return path;
}
} // namespace

// The path is empty when no full start came before, and then no manifest is loaded. It is kept
// outside the engine so that it outlives the shutdown above the load.
SaveWorld save_world_restart() {
    gm::engine_shutdown();
    if (!world_manifest().empty())
        gm::detail::asset_manifest_load(world_manifest());
    return build_world();
}

SaveWorld save_world_start(const std::string& folder) {
    // the library first: it frees engine resources it holds
    qirno_shutdown();
    // The library starts only after this, because it makes engine resources at its start-up that a
    // later engine shutdown would take away.
    gm::engine_shutdown();
    qirno_startup();
    const std::string manifest = folder + "/assets.json";
    write_manifest(manifest);
    gm::detail::asset_manifest_load(manifest);
    world_manifest() = manifest;

    const SaveWorld world = build_world();
    // Each property is declared once, on the object that introduces it. Barrels and small barrels
    // find mass, label and locked through their parents.
    qirno_object_add_real(world.crate, "mass");
    qirno_object_add_string(world.crate, "label");
    qirno_object_add_bool(world.crate, "locked");
    qirno_object_add_vec3(world.barrel, "spin");
    // The position of a name is the number of its property type, so "Bool" is 0, "GMSprite" 9,
    // "Real" 15 and "String" 17. Reordering the list would give properties the wrong types.
    const char* typeNames[] = {"Bool",       "Color",   "GMFont",    "GMObject",  "GMPath",     "GMRoom", "GMScript",
                               "GMShader",   "GMSound", "GMSprite",  "GMTileSet", "GMTimeline", "Matrix", "Path",
                               "Quaternion", "Real",    "RealArray", "String",    "Vec2",       "Vec3",   "Vec4"};
    for (int type = 0; type <= 20; ++type)
        qirno_object_add_property(world.gadget,
                                  std::make_shared<QIRNO_Property>(typeNames[type], QIRNO_EPropertyType(type)));
    return world;
}

// The path is cleared too, so that a later restart does not look for a manifest in a folder that
// may be gone.
void save_world_stop() {
    // the library first: it frees engine resources it holds
    qirno_shutdown();
    gm::engine_shutdown();
    world_manifest().clear();
}

namespace {

// Every property of OGadget, with values that `seed` varies.
void set_gadget(gm::Object& gadget, int seed) {
    // The seed is also the length of RealArray, so it must not be negative. Seed 3 gives Bool
    // false, GMFont 1, Real 3.1 and the reals 0, -1.5 and -3; seed 0 gives an empty array.
    const double s = seed;
    auto set = [&gadget](const char* name, const gm::Value& value) { gadget.variable_set(name, value); };
    set("Bool", seed % 2 == 0);
    set("Color", gm::Value::object(std::make_shared<QIRNO_Color>(s, 128.0, 255.0, 0.25)));
    set("GMFont", seed % 2);
    set("GMObject", gm::object_get_index("ORock"));
    set("GMPath", 1);
    set("GMRoom", 1);
    set("GMScript", 0);
    set("GMShader", -1);
    set("GMSound", 1);
    set("GMSprite", 0);
    set("GMTileSet", 1);
    set("GMTimeline", 0);
    gm::ValueArray matrix(16, gm::Value(0.0));
    for (int i = 0; i < 16; ++i) matrix[i] = i * 0.5 + s;
    set("Matrix", gm::Value::array(std::move(matrix)));
    set("Path", "models/crate" + std::to_string(seed) + ".qirno");
    set("Quaternion", gm::Value::object(std::make_shared<QIRNO_Quaternion>(0.0, 0.5, s, 1.0)));
    set("Real", 0.1 + s);
    gm::ValueArray reals(seed, gm::Value(0.0));
    for (int i = 0; i < seed; ++i) reals[i] = -i * 1.5;
    set("RealArray", gm::Value::array(std::move(reals)));
    set("String", "gadget " + std::to_string(seed));
    set("Vec2", gm::Value::object(std::make_shared<QIRNO_Vec2>(s, -s)));
    set("Vec3", gm::Value::object(std::make_shared<QIRNO_Vec3>(1.0, 2.0, s)));
    set("Vec4", gm::Value::object(std::make_shared<QIRNO_Vec4>(s, 3.0, 2.0, 1.0)));
}

} // namespace

// Defined down here because it needs set_gadget(). Seed 0 gives every declared property a value of
// the right type at once.
void Gadget::on_create() {
    Crate::on_create();
    set_gadget(*this, 0);
}

// Create has already filled the gadget with the values of seed 0, and the second fill replaces
// them. The layer must exist in the running room.
gm::InstanceId make_gadget(double x, double y, const std::string& layer, int seed) {
    const gm::InstanceId id = gm::instance_create_layer(x, y, layer, gm::object_get_index("OGadget"));
    set_gadget(*gm::instance_find(id), seed);
    return id;
}

// Puts the lowest byte first and drops whatever does not fit: 3 as two bytes is 03 00. The largest
// size used is 8, which keeps the shift at 56 or less, within the 64 bits.
SaveBytes& SaveBytes::put(std::uint64_t value, int size) {
    for (int i = 0; i < size; ++i) bytes_.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    return *this;
}

// Keeps the float's bit pattern instead of converting its value: 1.5f is 0x3FC00000 and goes out
// as 00 00 C0 3F.
SaveBytes& SaveBytes::f32(float value) { return u32(std::bit_cast<std::uint32_t>(value)); }

// Text has no length in front and ends at a zero byte, so text that itself contains one would read
// back cut short.
SaveBytes& SaveBytes::str(const std::string& text) {
    bytes_.insert(bytes_.end(), text.begin(), text.end());
    bytes_.push_back(0);
    return *this;
}

gm::Buffer buffer_of(const std::vector<std::uint8_t>& bytes) {
    const gm::Buffer buffer = gm::buffer_create(static_cast<std::int64_t>(bytes.size()), gm::buffer_grow, 1);
    for (std::uint8_t byte : bytes) gm::buffer_write(buffer, gm::buffer_u8, byte);
    // Writing moved the position to the end, and a load starts reading wherever the position
    // stands.
    gm::buffer_seek(buffer, gm::buffer_seek_start, 0);
    return buffer;
}

std::vector<std::uint8_t> bytes_written(gm::Buffer buffer, std::int64_t from) {
    const auto all = gm::buffer_get_bytes(buffer);
    // Ends at the position and not at the buffer's size, since a growing buffer may hold more room
    // than was written. `from` must not lie past the position.
    return std::vector<std::uint8_t>(all.begin() + from, all.begin() + gm::buffer_tell(buffer));
}

std::vector<std::uint8_t> room_save() {
    gm::UniqueBuffer buffer(gm::buffer_create(1, gm::buffer_grow, 1));
    qirno_save_instances_to_buffer(gm::all, buffer.get());
    return bytes_written(buffer.get());
}

} // namespace qirno_test
