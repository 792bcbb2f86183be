/*
 * Registers a three-level tree of object types plus one outside it, then checks which handlers run
 * for each, how parents and ancestors are reported, and which registrations throw. The handlers
 * write to the fixture's trace, so the order of calls can be compared as a list of strings. SetUp
 * adds parents before children and then starts a room whose "Instances" layer the tests create
 * into.
 */
#include "tests/engine/game/game_fixture.hpp"

#include "engine/core/error.hpp"

namespace {

struct Base : gm::Object {
    void on_create() override { GameTest::log("Base.create"); }
    void on_step() override { GameTest::log("Base.step"); }
    void on_draw() override { GameTest::log("Base.draw"); }
};
// no Step of its own: runs Base's; its Draw replaces Base's
struct Child : Base {
    void on_create() override {
        Base::on_create(); // event_inherited() first
        GameTest::log("Child.create");
    }
    void on_draw() override { GameTest::log("Child.draw"); }
};
// calls the parent's handler last
struct Grandchild : Child {
    void on_draw() override {
        GameTest::log("Grandchild.draw");
        Child::on_draw();
    }
};
struct Unrelated : gm::Object {};

class ObjectTreeTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        base = gm::object_add<Base>("Base");
        // The second template argument is the parent type, which has to be added already;
        // OrphanChild below is refused because its parent never was.
        child = gm::object_add<Child, Base>("Child");
        grandchild = gm::object_add<Grandchild, Child>("Grandchild");
        unrelated = gm::object_add<Unrelated>("Unrelated");
        gm::game_start(add_room({{"Instances", 0}}));
    }
    gm::ObjectIndex base = -1, child = -1, grandchild = -1, unrelated = -1;
};

TEST_F(ObjectTreeTest, HandlersFallToTheParentAndCallItWhenInherited) {
    // Each list is the trace of one creation and one frame. Grandchild has no create handler, so
    // it runs Child's, which logs Base.create and then Child.create.
    const std::vector<std::pair<const char*, std::vector<std::string>>> cases = {
        {"Base", {"Base.create", "Base.step", "Base.draw"}},
        {"Child", {"Base.create", "Child.create", "Base.step", "Child.draw"}},
        {"Grandchild", {"Base.create", "Child.create", "Base.step", "Grandchild.draw", "Child.draw"}},
        {"Unrelated", {}},
    };
    for (const auto& [name, expected] : cases) {
        SCOPED_TRACE(name);
        // Cleared before the instance is made, so that the row's list includes its create event.
        trace().clear();
        const gm::InstanceId id = gm::instance_create_layer(0, 0, "Instances", gm::object_get_index(name));
        gm::game_frame();
        EXPECT_EQ(trace(), expected);
        // Without this, the instance would step and draw again in the next row's frame and add to
        // that trace.
        gm::instance_destroy(id);
    }
}

TEST_F(ObjectTreeTest, ParentsAndAncestors) {
    EXPECT_EQ(gm::object_get_parent(grandchild), child);
    EXPECT_EQ(gm::object_get_parent(child), base);
    EXPECT_EQ(gm::object_get_parent(base), gm::object_no_parent);
    EXPECT_FALSE(gm::object_exists(gm::object_get_parent(base)));
    EXPECT_TRUE(gm::object_is_ancestor(grandchild, base));
    // Ancestry is strict: an object is not its own ancestor.
    EXPECT_FALSE(gm::object_is_ancestor(base, base));
    EXPECT_FALSE(gm::object_is_ancestor(base, grandchild));
    EXPECT_FALSE(gm::object_is_ancestor(unrelated, base));
    EXPECT_EQ(gm::object_get_name(child), "Child");
    EXPECT_EQ(gm::object_index<Grandchild>(), grandchild);
    EXPECT_EQ(gm::object_get_index("Nothing"), -1);
    EXPECT_THROW(gm::object_get_name(99), gm::Error);
}

struct NotAdded : gm::Object {};
struct OrphanChild : NotAdded {};

TEST_F(ObjectTreeTest, RegistrationFaultsAreRefused) {
    // The name is new here but the type was added in SetUp; in the next check the type is new but
    // the name is taken.
    EXPECT_THROW(gm::object_add<Base>("Again"), gm::Error);
    EXPECT_THROW(gm::object_add<NotAdded>("Base"), gm::Error);
    // The extra parentheses keep the comma between the template arguments from splitting the
    // macro's arguments. NotAdded must still be unregistered after its refused add, or this check
    // and the next would fail.
    EXPECT_THROW((gm::object_add<OrphanChild, NotAdded>("OrphanChild")), gm::Error);
    EXPECT_THROW(gm::object_index<NotAdded>(), gm::Error);
    EXPECT_THROW(gm::instance_create_layer(0, 0, "Instances", 42), gm::Error);
}

} // namespace
