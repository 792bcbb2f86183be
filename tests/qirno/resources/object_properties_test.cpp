/*
 * Declares properties on a small tree of engine objects and checks what the library merges for
 * each of them. Setup shuts down the library and then the engine, and registers the objects anew,
 * so no declaration carries over between tests. The tests declare through the adders and read back
 * through the map and array getters, which walk from an object through its ancestors.
 */
#include "qirno/resources/object_properties.hpp"
#include "qirno/startup.hpp"

#include "engine/engine_shutdown.hpp"
#include "engine/game/object_registry.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace {

// The C++ bases mirror the parents named in the object_add calls of SetUp; the two must be changed
// together.
struct Grand : gm::Object {};
struct Parent : Grand {};
struct Child : Parent {};
struct Leaf : Child {};
struct Lone : gm::Object {};

// Grand <- Parent <- Child <- Leaf, and Lone on its own.
class ObjectPropertiesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // the library first: it frees engine resources it holds
        qirno_shutdown();
        gm::engine_shutdown();
        // Parents are registered before their children, so each object_add names a parent that
        // already exists.
        grand = gm::object_add<Grand>("OGrand");
        parent = gm::object_add<Parent, Grand>("OParent");
        child = gm::object_add<Child, Parent>("OChild");
        leaf = gm::object_add<Leaf, Child>("OLeaf");
        lone = gm::object_add<Lone>("OLone");
    }
    void TearDown() override {
        // the library first: it frees engine resources it holds
        qirno_shutdown();
        gm::engine_shutdown();
    }

    // name:type of what the merged list holds for the object, sorted
    static std::set<std::string> merged(gm::ObjectIndex object) {
        QIRNO_PropertyArray array;
        qirno_object_get_property_array(object, array);
        std::set<std::string> out;
        // The type is written as its enum number, so a string property "name" gives "name:17". A
        // name held twice with different types would show as two entries, while exact duplicates
        // collapse in the set; the counts are checked separately.
        for (const auto& p : array) out.insert(p->Name + ":" + std::to_string(static_cast<int>(p->Type)));
        return out;
    }

    // Until SetUp fills them these hold -1, the same index the tests use for no object.
    gm::ObjectIndex grand = -1, parent = -1, child = -1, leaf = -1, lone = -1;
};

// For the child, its own string "name" (17) hides the parent's real one (15), "open" is the vec2
// (18) that replaced the bool, and "speed" (15) comes from the root: three entries. The leaf
// declares nothing and gets the same three.
TEST_F(ObjectPropertiesTest, DeclarationsAreInheritedAndNearerOnesWin) {
    qirno_object_add_real(grand, "speed");
    qirno_object_add_real(parent, "name");
    qirno_object_add_string(child, "name");
    qirno_object_add_bool(child, "open");
    qirno_object_add_vec2(child, "open"); // declared again: replaces
    // "ghost" appears in no expected set, not even the one for index -1, so a declaration stored
    // under -1 must not leak into the results.
    qirno_object_add_real(-1, "ghost");   // no object: never applies
    struct Case {
        const char* label;
        gm::ObjectIndex object;
        std::set<std::string> expected;
    };
    const std::vector<Case> cases = {
        {"a root declaring one", grand, {"speed:15"}},
        {"a parent over its own root", parent, {"name:15", "speed:15"}},
        {"a child replacing its parent's name", child, {"name:17", "open:18", "speed:15"}},
        {"a grandchild declaring nothing", leaf, {"name:17", "open:18", "speed:15"}},
        {"an object with no declaring ancestor", lone, {}},
        {"no object", -1, {}},
        {"an index past the objects", 99, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(merged(c.object), c.expected);
        QIRNO_PropertyMap map;
        // The getter returns how many entries it added, which equals the map's size only because
        // the map starts empty.
        EXPECT_EQ(qirno_object_get_property_map(c.object, map), static_cast<double>(c.expected.size()));
        EXPECT_EQ(map.size(), c.expected.size());
    }
}

TEST_F(ObjectPropertiesTest, TheCallersMapAndArrayAreAddedToNotEmptied) {
    qirno_object_add_real(parent, "a");
    qirno_object_add_real(child, "b");
    qirno_object_add_real(lone, "c");
    // a name the map holds stays and is not counted
    auto mine = std::make_shared<QIRNO_Property>("a", QIRNO_EPropertyType::String);
    QIRNO_PropertyMap map{{"a", mine}};
    // The child sees "b" of its own and "a" from its parent. "a" is already in the map, so only
    // "b" is added and the result is 1, though the map ends with 2.
    EXPECT_EQ(qirno_object_get_property_map(child, map), 1.0);
    // Compares pointers, so swapping in the parent's descriptor of the same name would fail.
    EXPECT_EQ(map.at("a"), mine);
    EXPECT_EQ(map.size(), 2u);
    // twice into one array: every descriptor twice, each call counting the names
    QIRNO_PropertyArray array;
    // An array has no names to match against, so both calls append "a" and "b": 2 + 2 = 4
    // elements.
    EXPECT_EQ(qirno_object_get_property_array(child, array), 2.0);
    EXPECT_EQ(qirno_object_get_property_array(child, array), 2.0);
    EXPECT_EQ(array.size(), 4u);
    // another object's call holds nothing of the last one's
    QIRNO_PropertyArray other;
    EXPECT_EQ(qirno_object_get_property_array(lone, other), 1.0);
    ASSERT_EQ(other.size(), 1u);
    EXPECT_EQ(other[0]->Name, "c");
}

TEST_F(ObjectPropertiesTest, EachAdderStoresTheDescriptorItReturns) {
    using Adder = QIRNO_PropertyRef (*)(gm::ObjectIndex, const std::string&);
    // The order matters: each adder's position is the enum number of the type it must produce, so
    // bool is 0, real 15, string 17 and vec4 20. A new type needs its adder at the matching
    // position and a higher loop bound.
    const Adder adders[] = {qirno_object_add_bool,     qirno_object_add_color,      qirno_object_add_gmfont,
                            qirno_object_add_gmobject, qirno_object_add_gmpath,     qirno_object_add_gmroom,
                            qirno_object_add_gmscript, qirno_object_add_gmshader,   qirno_object_add_gmsound,
                            qirno_object_add_gmsprite, qirno_object_add_gmtileset,  qirno_object_add_gmtimeline,
                            qirno_object_add_matrix,   qirno_object_add_path,       qirno_object_add_quaternion,
                            qirno_object_add_real,     qirno_object_add_real_array, qirno_object_add_string,
                            qirno_object_add_vec2,     qirno_object_add_vec3,       qirno_object_add_vec4};
    for (int type = 0; type <= 20; ++type) {
        SCOPED_TRACE(type);
        // A separate name per type keeps each declaration from replacing the one before it on the
        // same object.
        const std::string name = "p" + std::to_string(type);
        const QIRNO_PropertyRef property = adders[type](lone, name);
        EXPECT_EQ(property->Name, name);
        EXPECT_EQ(static_cast<int>(property->Type), type);
        EXPECT_FALSE(property->Private);
        EXPECT_TRUE(property->is_instance("QIRNO_Property"));
        // Changed through the returned reference after the declaration, then read through the map:
        // the flag shows up only if both refer to one shared descriptor and not to a copy.
        property->Private = true;
        QIRNO_PropertyMap map;
        qirno_object_get_property_map(lone, map);
        EXPECT_EQ(map.at(name), property);
        EXPECT_TRUE(map.at(name)->Private);
    }
}

} // namespace
