/*
 * Saves instances into buffers and loads them back, checking exact bytes, counts, buffer positions
 * and error messages. Blocks are either written by the library and compared with bytes built by
 * hand, or built by hand and given to the loader. Each test starts in a fresh world, and two of
 * the table tests renew it between cases as well. The refusal tests give the buffer a known
 * content or position first and compare it afterwards, so a partly done save or load shows up. A
 * block is a header of objects and their properties, a count, and then one record per instance.
 */
#include "tests/qirno/resources/instance_save_fixtures.hpp"
#include "tests/support/temp_dir.hpp"

#include "qirno/core/exception.hpp"
#include "qirno/math/color.hpp"
#include "qirno/math/vec3.hpp"
#include "qirno/resources/instance_save.hpp"

#include "engine/game/instance.hpp"
#include "engine/game/object_registry.hpp"
#include "engine/game/room.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using qirno_test::bytes_written;
using qirno_test::SaveBytes;
using Bytes = std::vector<std::uint8_t>;

class InstanceSaveTest : public ::testing::Test {
protected:
    void SetUp() override { world = qirno_test::save_world_start(folder.path()); }
    void TearDown() override { qirno_test::save_world_stop(); }

public:
    // Public, like the members below, because the cases' functions reach the fixture through a
    // reference to this class, which protected access would not allow from inside a test. Locked
    // is set to true, the opposite of what Create gives.
    gm::InstanceId crate(double x, double y, const std::string& layer, double mass, const std::string& label) {
        const gm::InstanceId id = gm::instance_create_layer(x, y, layer, world.crate);
        gm::variable_instance_set(id, "mass", mass);
        gm::variable_instance_set(id, "label", label);
        gm::variable_instance_set(id, "locked", true);
        return id;
    }

    // The folder lasts for the whole test, so a case that runs SetUp() again writes its manifest
    // to the same place.
    qirno_test::TempDir folder;
    qirno_test::SaveWorld world;
};

// What a block holding one OCrate at (1.5, -2) on "Back" with mass 0.1,
// label "lid" and locked true is, byte for byte: the header lists the
// crate's properties in name order.
SaveBytes crate_block() {
    SaveBytes b;
    // The header is a version byte, a 16-bit object count, and for each object its name, a 16-bit
    // property count and pairs of name and type number: 17 is a string, 0 a bool and 15 a real.
    b.u8(0).u16(1).str("OCrate").u16(3).str("label").u8(17).str("locked").u8(0).str("mass").u8(15);
    // After the 64-bit instance count comes the record: object name, x, y, layer name, and then
    // bare values in the header's order. A value carries neither name nor type, so a different
    // order would be misread.
    b.u64(1).str("OCrate").f32(1.5f).f32(-2.0f).str("Back").str("lid").u8(1).f32(0.1f);
    return b;
}

TEST_F(InstanceSaveTest, ABlockIsWrittenPackedAndThePositionLeftBehindIt) {
    crate(1.5, -2, "Back", 0.1, "lid");
    gm::UniqueBuffer buffer(gm::buffer_create(1, gm::buffer_grow, 1));
    // A byte that is not part of the save, so that the block has to start at the buffer's position
    // and not at its beginning.
    gm::buffer_write(buffer.get(), gm::buffer_u8, 7);
    EXPECT_EQ(qirno_save_instances_to_buffer(world.crate, buffer.get()), 1.0);
    EXPECT_EQ(bytes_written(buffer.get(), 1), crate_block().bytes());
    // a second block goes behind the first, and both read back in turn
    qirno_save_instances_to_buffer(world.crate, buffer.get());
    const std::int64_t end = gm::buffer_tell(buffer.get());
    gm::instance_destroy(gm::all);
    gm::buffer_seek(buffer.get(), gm::buffer_seek_start, 1);
    EXPECT_EQ(qirno_load_instances_from_buffer(buffer.get()), 1);
    EXPECT_EQ(qirno_load_instances_from_buffer(buffer.get()), 1);
    // Each load must stop exactly behind its own block. One byte too many or too few in the first
    // would spoil the second.
    EXPECT_EQ(gm::buffer_tell(buffer.get()), end);
    EXPECT_EQ(gm::instance_number(world.crate), 2);
    // the saved values replace what Create set; reals pass through f32
    const gm::InstanceId first = gm::instance_find(gm::instance_nearest(0, 0, world.crate))->id();
    // The double nearest to 0.1 is rounded to a 32-bit float on saving, and this is that float's
    // value as a double. A plain 0.1 would not compare equal.
    EXPECT_EQ(gm::variable_instance_get(first, "mass").as_real(), 0.10000000149011612);
    EXPECT_EQ(gm::variable_instance_get(first, "locked").as_real(), 1.0);
    EXPECT_EQ(gm::layer_get_name(gm::instance_find(first)->layer()), "Back");
}

// One version byte, two bytes of object count and eight of instance count make eleven, all zero
// because there are no rocks. Saving nothing is a valid save and not an error.
TEST_F(InstanceSaveTest, AnEmptySaveIsElevenZeroBytesAndLoadsNothing) {
    gm::UniqueBuffer buffer(gm::buffer_create(1, gm::buffer_grow, 1));
    EXPECT_EQ(qirno_save_instances_to_buffer(world.rock, buffer.get()), 0.0);
    EXPECT_EQ(bytes_written(buffer.get()), Bytes(11, 0));
    gm::buffer_seek(buffer.get(), gm::buffer_seek_start, 0);
    // An id already in the list must survive: loading appends and never clears what the caller
    // holds.
    std::vector<gm::InstanceId> ids{5};
    EXPECT_EQ(qirno_load_instances_from_buffer(buffer.get(), ids), 0);
    EXPECT_EQ(ids, std::vector<gm::InstanceId>{5});
    EXPECT_FALSE(gm::instance_exists(gm::all));
}

// Every case makes some instances, saves what `target` names, empties the
// room, loads the block back and saves again: the same bytes, the same
// instance count, and the new ids appended in record order.
TEST_F(InstanceSaveTest, SavedInstancesComeBackTheSame) {
    struct Case {
        const char* label;
        // Runs after the world has been renewed and reads the object indices from the fixture at
        // that moment. What it returns may be an object index, gm::all or the id of a single
        // instance.
        std::function<gm::InstanceId(InstanceSaveTest&)> make; // returns the target
        std::size_t objects;                                   // entries in the header
        std::int64_t count;
    };
    const std::vector<Case> cases = {
        {"objects without properties",
         [](InstanceSaveTest& t) {
             gm::instance_create_layer(3, 4, "Instances", t.world.rock);
             gm::instance_create_layer(-3, 0.25, "Back", t.world.rock);
             return t.world.rock;
         },
         1, 2},
        {"inherited and own properties, one entry per object",
         [](InstanceSaveTest& t) {
             // The header gets one entry each for OCrate, OBarrel and OSmallBarrel, although the
             // last declares nothing itself: its entry lists what it inherits.
             t.crate(0, 0, "Instances", 2, "plain");
             const gm::InstanceId barrel = gm::instance_create_layer(5, 5, "Back", t.world.barrel);
             gm::variable_instance_set(barrel, "label", "barrel");
             gm::variable_instance_set(barrel, "locked", false);
             gm::variable_instance_set(barrel, "spin", gm::Value::object(std::make_shared<QIRNO_Vec3>(1, 2, 3)));
             const gm::InstanceId small = gm::instance_create_layer(6, 5, "Back", t.world.smallBarrel);
             gm::variable_instance_set(small, "label", "");
             // A number where a bool is declared is accepted. The second save must give the same
             // byte for the loaded value as this one gave.
             gm::variable_instance_set(small, "locked", 0.7);
             gm::variable_instance_set(small, "spin", gm::Value::object(std::make_shared<QIRNO_Vec3>()));
             gm::instance_create_layer(0, 0, "Back", t.world.rock); // not a crate: not saved
             return t.world.crate;
         },
         3, 3},
        {"every stored type",
         [](InstanceSaveTest&) {
             qirno_test::make_gadget(1, 2, "Instances", 3);
             // Seed 0 brings an empty real array. The y of -0.1 is rounded to a float by the first
             // save, and because a float turned into a double and back does not change, the second
             // save still gives equal bytes.
             qirno_test::make_gadget(1e6, -0.1, "Back", 0);
             return gm::all;
         },
         1, 2},
        {"one instance by id",
         [](InstanceSaveTest& t) {
             // A second crate that must stay out of the save, which would show if the id were
             // taken for its whole object.
             t.crate(9, 9, "Back", 1, "a");
             return t.crate(8, 8, "Instances", 2, "b");
         },
         1, 1},
        {"several objects on several layers",
         [](InstanceSaveTest& t) {
             qirno_test::make_gadget(0, 0, "Back", 1);
             t.crate(1, 1, "Instances", -4, "x");
             gm::instance_create_layer(2, 2, "Back", t.world.rock);
             t.crate(3, 3, "Back", 1e30, "far");
             return gm::all;
         },
         3, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Renewing the world drops the last case's instances and any change to the engine, so each
        // case saves only what it made.
        TearDown();
        SetUp();
        const gm::InstanceId target = c.make(*this);
        gm::UniqueBuffer buffer(gm::buffer_create(1, gm::buffer_grow, 1));
        EXPECT_EQ(qirno_save_instances_to_buffer(target, buffer.get()), static_cast<double>(c.count));
        const Bytes saved = bytes_written(buffer.get());
        ASSERT_GE(saved.size(), 3u);
        // Bytes 1 and 2 hold the object count with the low byte first. The assertion before this
        // guards the two reads.
        EXPECT_EQ(saved[1] + saved[2] * 256u, c.objects);
        // The room must be empty before loading, or the second save would count the old instances
        // along with the loaded ones.
        gm::instance_destroy(gm::all);

        gm::buffer_seek(buffer.get(), gm::buffer_seek_start, 0);
        // The -7 stands for what the caller already had. It must remain first, which is why the
        // list ends up one longer than the count and the order check below starts at index 2.
        std::vector<gm::InstanceId> ids{-7};
        EXPECT_EQ(qirno_load_instances_from_buffer(buffer.get(), ids), c.count);
        EXPECT_EQ(gm::buffer_tell(buffer.get()), static_cast<std::int64_t>(saved.size()));
        ASSERT_EQ(ids.size(), static_cast<std::size_t>(c.count) + 1);
        EXPECT_EQ(ids[0], -7);
        // Ids rise as instances are made, so a rising list means that the records were loaded and
        // appended in order.
        for (std::size_t i = 2; i < ids.size(); ++i) EXPECT_LT(ids[i - 1], ids[i]);

        gm::UniqueBuffer again(gm::buffer_create(1, gm::buffer_grow, 1));
        // An object index or gm::all names the loaded instances as well, but a single instance's
        // id died with it, so the new id at ids[1] takes its place.
        qirno_save_instances_to_buffer(target == gm::all || target < gm::first_instance_id ? target : ids[1],
                                       again.get());
        EXPECT_EQ(bytes_written(again.get()), saved);
    }
}

// The first gadget is left alive so that its values can be compared with the loaded ones. Equal
// contents in different objects show that loading builds new ones instead of sharing.
TEST_F(InstanceSaveTest, LoadedValuesAreNewObjectsOfTheirType) {
    const gm::InstanceId before = qirno_test::make_gadget(1, 2, "Instances", 2);
    const gm::Value color = gm::variable_instance_get(before, "Color");
    gm::UniqueBuffer buffer(gm::buffer_create(1, gm::buffer_grow, 1));
    qirno_save_instances_to_buffer(world.gadget, buffer.get());
    gm::buffer_seek(buffer.get(), gm::buffer_seek_start, 0);
    std::vector<gm::InstanceId> ids;
    qirno_load_instances_from_buffer(buffer.get(), ids);
    // Using at() makes an empty id list throw here instead of reading past its end.
    auto get = [&](const char* name) { return gm::variable_instance_get(ids.at(0), name); };

    EXPECT_EQ(get("Bool"), gm::Value(1.0));
    const auto loaded = get("Color").object<QIRNO_Color>();
    ASSERT_NE(loaded, nullptr);
    EXPECT_NE(loaded, color.object<QIRNO_Color>());
    // The red channel is the gadget's seed, 2. It and the alpha of 0.25 are exact as 32-bit
    // floats, so plain equality works.
    EXPECT_EQ(loaded->Red, 2.0);
    EXPECT_EQ(loaded->Alpha, 0.25);
    EXPECT_EQ(get("GMObject"), gm::Value(world.rock));
    EXPECT_EQ(get("GMRoom"), gm::Value(1));
    EXPECT_EQ(get("GMSound"), gm::Value(1));
    EXPECT_EQ(get("GMShader"), gm::Value(-1)); // held none, saved as ""
    EXPECT_EQ(get("Matrix").as_array()->size(), 16u);
    EXPECT_NE(get("Matrix").as_array(), gm::variable_instance_get(before, "Matrix").as_array());
    EXPECT_EQ(get("RealArray").as_array()->size(), 2u);
    EXPECT_EQ(get("Path"), gm::Value("models/crate2.qirno"));
    // Seed 2 gives 0.1 + 2, which comes back as the float nearest to 2.1 and no longer as the
    // double that was set.
    EXPECT_EQ(get("Real"), gm::Value(static_cast<double>(2.1f)));
    EXPECT_NE(get("Vec3").object<QIRNO_Vec3>(), nullptr);
}

TEST_F(InstanceSaveTest, AssetsAreFoundByNameAmongTheirKindOnly) {
    // a sprite named like an object, a room named like a sound: -1, not
    // the index of the asset of the other kind
    SaveBytes b;
    b.u8(0).u16(1).str("OGadget").u16(3).str("GMSprite").u8(9).str("GMRoom").u8(5).str("GMSound").u8(8);
    // The values follow the header's order. "ORock" is looked up among sprites and the first
    // "soundAlt" among rooms, where neither exists, while the second is looked up among sounds and
    // found at index 1. A name that is not found gives -1 and does not refuse the block.
    b.u64(1).str("OGadget").f32(0).f32(0).str("Instances").str("ORock").str("soundAlt").str("soundAlt");
    gm::UniqueBuffer buffer(qirno_test::buffer_of(b.bytes()));
    std::vector<gm::InstanceId> ids;
    qirno_load_instances_from_buffer(buffer.get(), ids);
    EXPECT_EQ(gm::variable_instance_get(ids.at(0), "GMSprite"), gm::Value(-1));
    EXPECT_EQ(gm::variable_instance_get(ids.at(0), "GMRoom"), gm::Value(-1));
    EXPECT_EQ(gm::variable_instance_get(ids.at(0), "GMSound"), gm::Value(1));
}

// The record of a crate at (0, 0) on "Instances" with mass 1, label "a",
// unlocked, for the refusal cases to build on.
SaveBytes& crate_record(SaveBytes& b) { return b.str("OCrate").f32(0).f32(0).str("Instances").str("a").u8(0).f32(1); }
// Stops before the instance count, so that each case can write a true or a false one.
SaveBytes crate_header() {
    SaveBytes b;
    b.u8(0).u16(1).str("OCrate").u16(3).str("label").u8(17).str("locked").u8(0).str("mass").u8(15);
    return b;
}

// A refused block makes nothing, leaves the buffer's position and the id
// list as they were, and names its fault.
TEST_F(InstanceSaveTest, ABadBlockIsRefusedWhole) {
    struct Case {
        const char* label;
        SaveBytes bytes;
        std::string message;
    };
    // The record behind the header is complete for a real value, so a refusal comes from the
    // property's name or type and not from data that ends early.
    auto header_with = [](const std::string& name, std::uint64_t type) {
        SaveBytes b;
        b.u8(0).u16(1).str("OCrate").u16(1).str(name).u8(type).u64(1);
        b.str("OCrate").f32(0).f32(0).str("Instances").f32(1);
        return b;
    };
    std::vector<Case> cases;
    cases.push_back({"another version", SaveBytes().u8(1).u16(0).u64(0), "Invalid save version 1!"});
    {
        SaveBytes b = crate_header();
        // The header describes OCrate only. The unknown object is refused by its name, so the
        // record needs nothing after its layer.
        b.u64(1).str("ONowhere").f32(0).f32(0).str("Instances");
        cases.push_back({"an unknown object", b, "Object \"ONowhere\" not found!"});
    }
    {
        SaveBytes b;
        // "rmSave" does exist, but as a room. Objects are looked up among objects alone, so the
        // name counts as missing.
        b.u8(0).u16(0).u64(1).str("rmSave").f32(0).f32(0).str("Instances");
        cases.push_back({"a room's name for an object", b, "Object \"rmSave\" not found!"});
    }
    {
        SaveBytes b;
        b.u8(0).u16(0).u64(1).str("ORock").f32(0).f32(0).str("Nowhere");
        cases.push_back({"a missing layer", b, "Layer \"Nowhere\" not found!"});
    }
    {
        SaveBytes b = crate_header();
        // One record follows a count of 1000. The count is compared with the bytes left, so a
        // false one is refused before it drives a loop or an allocation.
        crate_record(b.u64(1000));
        cases.push_back({"more instances than bytes", b, "Instance count 1000 is more than the save data holds!"});
    }
    {
        SaveBytes b;
        b.u8(0).u16(1).str("OGadget").u16(1).str("RealArray").u8(16).u64(1);
        // Four bytes follow a length of 100000, so the length is refused before the array is made.
        b.str("OGadget").f32(0).f32(0).str("Instances").u32(100000).f32(1);
        cases.push_back({"a real array past the end", b, "Real array length 100000 is more than the save data holds!"});
    }
    {
        SaveBytes b;
        b.u8(0).u16(1).str("OCrate").u16(60000).str("mass");
        cases.push_back({"more properties than bytes", b, "Property count 60000 is more than the save data holds!"});
    }
    cases.push_back({"an unknown type", header_with("mass", 21), "Invalid property type 21!"});
    cases.push_back({"a built-in variable", header_with("x", 15), "Property \"x\" is a built-in variable!"});
    cases.push_back({"a read-only built-in", header_with("id", 15), "Property \"id\" is a built-in variable!"});
    cases.push_back({"an undeclared property", header_with("ghost", 15),
                     "Property \"ghost\" is not declared for object \"OCrate\"!"});
    cases.push_back({"a property of another type than declared", header_with("mass", 17),
                     "Property \"mass\" has type 17, but object \"OCrate\" declares it as 15!"});
    // Inheritance runs from parent to child only: OBarrel declares spin, so OCrate must not accept
    // it.
    cases.push_back({"a child's property on its parent", header_with("spin", 15),
                     "Property \"spin\" is not declared for object \"OCrate\"!"});
    {
        SaveBytes b = crate_header();
        // The first record is complete and valid, yet it must leave no crate behind once the
        // second names a missing layer.
        crate_record(b.u64(2)).str("OCrate").f32(0).f32(0).str("Elsewhere").str("b").u8(0).f32(2);
        cases.push_back({"a good record, then a bad one", b, "Layer \"Elsewhere\" not found!"});
    }

    // An instance that was there before the loads. The picture of the room taken next would show
    // if it were changed or if another one appeared.
    const gm::InstanceId kept = crate(4, 4, "Instances", 3, "kept");
    const Bytes room = qirno_test::room_save();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The block starts at position 1, behind a foreign byte. A loader that went back to 0
        // after a failure, instead of to where it began, would be caught.
        SaveBytes prefixed = SaveBytes().u8(0xAB);
        Bytes bytes = prefixed.bytes();
        bytes.insert(bytes.end(), c.bytes.bytes().begin(), c.bytes.bytes().end());
        gm::UniqueBuffer buffer(qirno_test::buffer_of(bytes));
        gm::buffer_seek(buffer.get(), gm::buffer_seek_start, 1);
        std::vector<gm::InstanceId> ids{kept};
        try {
            qirno_load_instances_from_buffer(buffer.get(), ids);
            // Reached only when the load did not throw. The checks after the catch run either way.
            ADD_FAILURE() << "accepted";
        } catch (const QIRNO_Exception& e) {
            EXPECT_EQ(e.Message, c.message);
        }
        EXPECT_EQ(gm::buffer_tell(buffer.get()), 1);
        EXPECT_EQ(ids, std::vector<gm::InstanceId>{kept});
        EXPECT_EQ(qirno_test::room_save(), room);
    }
}

TEST_F(InstanceSaveTest, ABlockCutShortAnywhereIsRefused) {
    SaveBytes b = crate_header();
    // The second record's object has no entry in the header, so it ends at its layer name. This
    // brings a record without values under the cuts as well.
    crate_record(b.u64(2)).str("OGadget").f32(1).f32(2).str("Back");
    const Bytes whole = b.bytes();
    {
        gm::UniqueBuffer buffer(qirno_test::buffer_of(whole));
        // The complete block has to load first, or refusals of its shortened forms would prove
        // nothing. The instances it made are destroyed so that the check for an empty room below
        // can hold.
        ASSERT_EQ(qirno_load_instances_from_buffer(buffer.get()), 2);
        gm::instance_destroy(gm::all);
    }
    // Covers every length from no bytes at all up to one byte short, so a cut falls inside each
    // name, number and count.
    for (std::size_t size = 0; size < whole.size(); ++size) {
        SCOPED_TRACE("cut at " + std::to_string(size));
        gm::UniqueBuffer buffer(qirno_test::buffer_of(Bytes(whole.begin(), whole.begin() + size)));
        try {
            qirno_load_instances_from_buffer(buffer.get());
            ADD_FAILURE() << "accepted";
        } catch (const QIRNO_Exception& e) {
            // counts are checked against the bytes left before the loops they drive
            const bool countShort = e.Message.ends_with(" is more than the save data holds!");
            EXPECT_TRUE(e.Message == "Unexpected end of save data!" || countShort) << e.Message;
        }
        EXPECT_EQ(gm::buffer_tell(buffer.get()), 0);
        EXPECT_FALSE(gm::instance_exists(gm::all));
    }
}

// A save that cannot be written writes nothing: the destination keeps its
// bytes and its position.
TEST_F(InstanceSaveTest, AnUnsavableInstanceIsReportedAndNothingWritten) {
    struct Case {
        const char* label;
        std::function<void(InstanceSaveTest&)> make;
        std::string message;
        // Growing unless a case says otherwise. Only the last case sets it, as a growing buffer
        // could take any save.
        int bufferKind = gm::buffer_grow;
    };
    const std::vector<Case> cases = {
        {"a value of another kind",
         [](InstanceSaveTest& t) { gm::variable_instance_set(t.crate(0, 0, "Back", 1, "a"), "mass", "heavy"); },
         "Property \"mass\" holds string, not a real!"},
        {"a declared property never set",
         [](InstanceSaveTest& t) {
             // Declares a property that the rock's Create does not set, so its value is still
             // undefined when the save reads it.
             qirno_object_add_real(t.world.rock, "fuel");
             gm::instance_create_layer(0, 0, "Back", t.world.rock);
         },
         "Property \"fuel\" holds undefined, not a real!"},
        {"a colour missing",
         [](InstanceSaveTest&) { gm::variable_instance_set(qirno_test::make_gadget(0, 0, "Back", 1), "Color", 5); },
         "Property \"Color\" holds number, not a QIRNO_Color!"},
        {"a matrix of the wrong size",
         [](InstanceSaveTest&) {
             gm::variable_instance_set(qirno_test::make_gadget(0, 0, "Back", 1), "Matrix", gm::Value::array({1, 2}));
         },
         "Property \"Matrix\" holds array, not a matrix of 16 reals!"},
        {"text with a zero byte", [](InstanceSaveTest& t) { t.crate(0, 0, "Back", 1, std::string("a\0b", 3)); },
         "Property \"label\" holds text with a zero byte, which a save cannot keep!"},
        {"a declared built-in",
         [](InstanceSaveTest& t) {
             // The crate made next can be saved, while the barrel cannot because of this
             // declaration. One failing instance must stop the whole save.
             qirno_object_add_real(t.world.barrel, "depth");
             t.crate(0, 0, "Back", 1, "a");
             gm::instance_create_layer(0, 0, "Back", t.world.barrel);
         },
         "Property \"depth\" is a built-in variable!"},
        {"an unknown type",
         [](InstanceSaveTest& t) {
             // The types in use run from 0 to 20. An enum value of 42 can still be declared and is
             // refused only when an instance is saved.
             qirno_object_add_property(t.world.rock, std::make_shared<QIRNO_Property>("odd", QIRNO_EPropertyType(42)));
             gm::instance_create_layer(0, 0, "Back", t.world.rock);
         },
         "Invalid property type 42!"},
        {"an instance on no layer", [](InstanceSaveTest& t) { gm::instance_create_depth(0, 0, 5, t.world.rock); }, ""},
        {"a fixed buffer too small", [](InstanceSaveTest& t) { t.crate(0, 0, "Back", 1, "a"); },
         "The save data (68 bytes) does not fit in the buffer!", gm::buffer_fixed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        TearDown();
        SetUp();
        c.make(*this);
        // Twenty bytes are too few for the fixed case, whose save takes 68: 33 for the header, 8
        // for the count and 27 for the record of one crate.
        gm::UniqueBuffer buffer(gm::buffer_create(20, c.bufferKind, 1));
        // The fill value and the position of 3 make any write visible, even one that is followed
        // by moving the position back.
        gm::buffer_fill(buffer.get(), 0, gm::buffer_u8, 0xEE, 20);
        gm::buffer_seek(buffer.get(), gm::buffer_seek_start, 3);
        try {
            qirno_save_instances_to_buffer(gm::all, buffer.get());
            ADD_FAILURE() << "saved";
        } catch (const QIRNO_Exception& e) {
            // An empty message marks the case whose error text is checked only in part.
            if (c.message.empty())
                EXPECT_NE(e.Message.find("is on no layer"), std::string::npos) << e.Message;
            else
                EXPECT_EQ(e.Message, c.message);
        }
        EXPECT_EQ(gm::buffer_tell(buffer.get()), 3);
        // The buffer must not have grown either, which means the save has to be known to be good
        // before room is made for it.
        EXPECT_EQ(gm::buffer_get_size(buffer.get()), 20);
        const auto bytes = gm::buffer_get_bytes(buffer.get());
        EXPECT_EQ(Bytes(bytes.begin(), bytes.end()), Bytes(20, 0xEE));
    }
}

// The two single-record functions leave header and count to the caller, who has to supply the
// property descriptors for both writing and reading.
TEST_F(InstanceSaveTest, RecordsAreWrittenAndReadOneByOne) {
    crate(1, 1, "Instances", 5, "one");
    crate(2, 2, "Instances", 6, "two");
    QIRNO_PropertyArray properties;
    qirno_object_get_property_array(world.crate, properties);
    gm::UniqueBuffer buffer(gm::buffer_create(1, gm::buffer_grow, 1));
    // an object writes a record per instance, with no count
    qirno_instance_to_buffer(world.crate, buffer.get(), properties);
    const Bytes records = bytes_written(buffer.get());
    SaveBytes expected;
    // Records follow the order in which the crates were made, each 34 bytes long: 25 up to the
    // layer name and 9 for the values.
    expected.str("OCrate").f32(1).f32(1).str("Instances").str("one").u8(1).f32(5);
    expected.str("OCrate").f32(2).f32(2).str("Instances").str("two").u8(1).f32(6);
    EXPECT_EQ(records, expected.bytes());
    gm::instance_destroy(gm::all);

    // without descriptors for its object a record ends at its layer name:
    // the next read starts on the label
    gm::buffer_seek(buffer.get(), gm::buffer_seek_start, 0);
    const gm::InstanceId bare = qirno_instance_from_buffer(buffer.get(), {});
    // No value was read for this crate, so the 99 that its Create set is still there.
    EXPECT_EQ(gm::variable_instance_get(bare, "mass"), gm::Value(99.0));
    // "OCrate" with its zero byte takes 7, the two floats 8 and "Instances" with its zero byte 10,
    // so the position is 25.
    EXPECT_EQ(gm::buffer_tell(buffer.get()), 7 + 8 + 10);
    // Both records have the same length, since "one" and "two" do, so half of the 68 bytes is
    // where the second begins.
    gm::buffer_seek(buffer.get(), gm::buffer_seek_start, static_cast<std::int64_t>(records.size() / 2));
    // The descriptors are found by the object's name as the record gives it, so the key must match
    // that text exactly.
    const gm::InstanceId full = qirno_instance_from_buffer(buffer.get(), {{"OCrate", properties}});
    EXPECT_EQ(gm::variable_instance_get(full, "label"), gm::Value("two"));
    EXPECT_EQ(gm::variable_instance_get(full, "mass"), gm::Value(6.0));
    EXPECT_EQ(gm::buffer_tell(buffer.get()), static_cast<std::int64_t>(records.size()));
}

} // namespace
