/*
 * Checks how instances are created, found, visited and destroyed, and how their variables are
 * reached by name. SetUp registers a chain of objects, Enemy, Zombie and Boss, beside an unrelated
 * Probe, so that the tests can tell what a call given an object covers: its own instances and
 * those of its descendants. Probe and Runner log from inside their events to the fixture's trace,
 * which a test compares with the exact lines it expects. A test body runs outside of any event and
 * has no current instance, so its calls have to name their target.
 */
#include "tests/engine/game/game_fixture.hpp"

#include <limits>

#include "engine/core/error.hpp"

namespace {

// Records in Create what the creation struct set before it.
struct Probe : gm::Object {
    // Reads z by name and x as a plain field, which shows that the struct reached both before
    // Create ran.
    void on_create() override { GameTest::log("create z=" + gm::string(variable_get("z")) + " x=" + gm::string(x)); }
    void on_destroy() override { GameTest::log("destroy " + gm::string(variable_get("name"))); }
    void on_clean_up() override { GameTest::log("clean up " + gm::string(variable_get("name"))); }
};
struct Enemy : gm::Object {};
struct Zombie : Enemy {};
struct Boss : Zombie {};

class InstanceTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        probe = gm::object_add<Probe>("Probe");
        enemy = gm::object_add<Enemy>("Enemy");
        // The second type names the parent. It repeats the C++ base, and the chain makes a Boss
        // count as a Zombie and as an Enemy.
        zombie = gm::object_add<Zombie, Enemy>("Zombie");
        boss = gm::object_add<Boss, Zombie>("Boss");
        gm::game_start(add_room({{"Back", 100}, {"Instances", 0}}));
    }
    // Takes the object first and defaults the layer, unlike the engine call with its position
    // first.
    gm::InstanceId make(gm::ObjectIndex object, double x, double y, const char* layer = "Instances") {
        return gm::instance_create_layer(x, y, layer, object);
    }
    gm::ObjectIndex probe = -1, enemy = -1, zombie = -1, boss = -1;
};

TEST_F(InstanceTest, CreateRunsInsideTheCallAfterTheStructIsSet) {
    gm::Value vars = gm::Value::make_struct();
    vars.set("z", 5.0);
    // Wins over the x of 1 passed to the call below, hence "x=7" in the log.
    vars.set("x", 7.0);
    const gm::InstanceId id = gm::instance_create_layer(1, 2, "Back", probe, vars);
    // No frame has run yet, so this line can come only from inside the creating call.
    EXPECT_EQ(trace(), (std::vector<std::string>{"create z=5 x=7"}));
    gm::Object* inst = gm::instance_find(id);
    ASSERT_NE(inst, nullptr);
    EXPECT_EQ(inst->layer(), gm::layer_get_id("Back"));
    // Taken from the layer, which SetUp puts at depth 100.
    EXPECT_EQ(inst->depth, 100);
    EXPECT_EQ(inst->object_index(), probe);
    EXPECT_THROW(gm::instance_create_layer(0, 0, "Missing", probe), gm::Error);
    // The creation variables have to be a struct; a number is refused.
    EXPECT_THROW(gm::instance_create_layer(0, 0, "Back", probe, gm::Value(3.0)), gm::Error);
}

TEST_F(InstanceTest, IdsAreUniqueStableAndFitIn32Bits) {
    std::vector<gm::InstanceId> ids;
    for (int i = 0; i < 5; ++i) ids.push_back(make(enemy, i, 0));
    // Leaves a gap in the middle. The next id must still be above the last one instead of filling
    // the gap, and ids[3] must still find the instance made with x = 3.
    gm::instance_destroy(ids[2]);
    const gm::InstanceId later = make(enemy, 0, 0);
    for (std::size_t i = 1; i < ids.size(); ++i) EXPECT_GT(ids[i], ids[i - 1]);
    EXPECT_GT(later, ids.back());
    EXPECT_GE(ids.front(), gm::first_instance_id);
    EXPECT_LE(later, static_cast<gm::InstanceId>(std::numeric_limits<std::uint32_t>::max()));
    EXPECT_EQ(gm::instance_find(ids[3])->x, 3);
}

TEST_F(InstanceTest, DestroyRunsDestroyThenCleanUpAtOnce) {
    gm::Value vars = gm::Value::make_struct();
    vars.set("name", "a");
    const gm::InstanceId id = gm::instance_create_layer(0, 0, "Instances", probe, vars);
    // Drops the line logged by Create, so that the destroy's two lines stand alone.
    trace().clear();
    gm::instance_destroy(id);
    EXPECT_EQ(trace(), (std::vector<std::string>{"destroy a", "clean up a"}));
    EXPECT_FALSE(gm::instance_exists(id));
    EXPECT_EQ(gm::instance_find(id), nullptr);
    // a second destroy of a gone instance does nothing
    gm::instance_destroy(id);
    // Still the two lines of the first destroy: neither event ran again.
    EXPECT_EQ(trace().size(), 2u);
    // Without an argument the call means the current instance, and there is none here.
    EXPECT_THROW(gm::instance_destroy(), gm::Error);
}

TEST_F(InstanceTest, DestroyingAnObjectTakesItsDescendants) {
    make(enemy, 0, 0);
    make(boss, 0, 0);
    const gm::InstanceId kept = make(probe, 0, 0);
    gm::instance_destroy(zombie);
    // The Boss went with its parent object although no plain Zombie existed, so the one left is
    // the Enemy.
    EXPECT_EQ(gm::instance_number(enemy), 1);
    gm::instance_destroy(enemy);
    EXPECT_FALSE(gm::instance_exists(enemy));
    EXPECT_TRUE(gm::instance_exists(kept));
    gm::instance_destroy(gm::all);
    EXPECT_FALSE(gm::instance_exists(gm::all));
}

TEST_F(InstanceTest, QueriesOverAnObjectIncludeItsDescendants) {
    const gm::InstanceId e = make(enemy, 0, 0);
    const gm::InstanceId z = make(zombie, 10, 0);
    const gm::InstanceId b = make(boss, 20, 0);
    struct Case {
        const char* label;
        gm::ObjectIndex object;
        std::vector<gm::InstanceId> visited;
    };
    // The ids are compared as a sequence, so they stand in order of creation. For zombie that is
    // z, then b; e belongs to the parent and is left out.
    const std::vector<Case> cases = {
        {"root", enemy, {e, z, b}},
        {"middle", zombie, {z, b}},
        {"leaf", boss, {b}},
        {"none", probe, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        std::vector<gm::InstanceId> visited;
        gm::with(c.object, [&](gm::Object& inst) { visited.push_back(inst.id()); });
        EXPECT_EQ(visited, c.visited);
        // The count and the existence check must agree with what the loop visited, down to 0 and
        // false for probe.
        EXPECT_EQ(gm::instance_number(c.object), static_cast<std::int64_t>(c.visited.size()));
        EXPECT_EQ(gm::instance_exists(c.object), !c.visited.empty());
    }
    std::vector<gm::InstanceId> one;
    gm::with(z, [&](gm::Object& inst) { one.push_back(inst.id()); });
    EXPECT_EQ(one, std::vector<gm::InstanceId>{z}); // an id visits that instance alone
    // The Boss b counts as a Zombie too; z is returned because it was made earlier.
    EXPECT_EQ(gm::first<Zombie>()->id(), z);
    EXPECT_EQ(gm::first<Probe>(), nullptr);
    EXPECT_TRUE(gm::instance_exists(gm::all));
    EXPECT_FALSE(gm::instance_exists(gm::noone));
}

// with sets self to each visited instance and other to the one that ran it,
// stops at a break, and survives destroys and creations in its body
struct Runner : gm::Object {
    void on_step() override {
        gm::with<Enemy>([&](Enemy& inst) {
            EXPECT_EQ(gm::self(), &inst);
            EXPECT_EQ(gm::other(), this);
            GameTest::log("visit " + gm::string(inst.x));
            if (inst.x == 1) {
                // Without an argument this destroys self, which is the visited Enemy here and not
                // the Runner.
                gm::instance_destroy(); // the visited one
                gm::instance_create_layer(99, 0, "Instances", gm::object_index<Enemy>());
            }
            // Returning false ends the loop. For x = 1 this reads inst after its own destroy, so
            // the object has to stay in memory until the body returns.
            return inst.x != 2; // break after the third
        });
        // Even after a break, self must be put back, or the rest of the Step would act on an
        // Enemy.
        EXPECT_EQ(gm::self(), this);
    }
};

TEST_F(InstanceTest, WithSetsSelfAndOtherAndIsSafeAgainstChanges) {
    gm::object_add<Runner>("Runner");
    // x decides what the Runner does: 0 is just visited, 1 is destroyed and replaced by one at 99,
    // 2 breaks the loop, and 3 is not reached.
    for (int x = 0; x < 4; ++x) make(enemy, x, 0);
    make(gm::object_index<Runner>(), 0, 0);
    gm::game_frame();
    EXPECT_EQ(trace(), (std::vector<std::string>{"visit 0", "visit 1", "visit 2"}));
    EXPECT_EQ(gm::instance_number(enemy), 4); // one gone, one made
    EXPECT_EQ(gm::self(), nullptr);
}

TEST_F(InstanceTest, NearestOfAnObjectAndItsDescendants) {
    EXPECT_EQ(gm::instance_nearest(0, 0, enemy), gm::noone);
    // From (0, 0) this one is 100 away, while near and tie are both 30 away. From (90, 0) it is 10
    // away, against 60 for tie and about 95 for near.
    const gm::InstanceId far = make(enemy, 100, 0);
    const gm::InstanceId near = make(boss, 0, 30);
    const gm::InstanceId tie = make(zombie, 30, 0);
    struct Case {
        const char* label;
        double x, y;
        gm::ObjectIndex object;
        gm::InstanceId expected;
    };
    const std::vector<Case> cases = {
        {"descendant nearest", 0, 0, enemy, near}, // tie with `tie`: the first made
        {"only the subtree", 0, 0, gm::object_index<Boss>(), near},
        {"other side", 90, 0, enemy, far},
        {"no instance of it", 0, 0, probe, gm::noone},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(gm::instance_nearest(c.x, c.y, c.object), c.expected);
    }
    gm::instance_destroy(near);
    EXPECT_EQ(gm::instance_nearest(0, 0, enemy), tie);
}

TEST_F(InstanceTest, VariablesByName) {
    const gm::InstanceId id = make(enemy, 3, 4);
    gm::variable_instance_set(id, "z", 12.5);
    gm::variable_instance_set(id, "image_angle", 90.0);
    gm::variable_instance_set(enemy, "hp", 3.0); // the object's first instance
    struct Case {
        const char* name;
        gm::Value expected;
    };
    // Built-in and added variables are read the same way. A name that was not set gives undefined
    // instead of an error.
    const std::vector<Case> cases = {
        {"x", 3.0},
        {"y", 4.0},
        {"z", 12.5},
        {"hp", 3.0},
        {"image_angle", 90.0},
        {"id", static_cast<double>(id)},
        {"object_index", static_cast<double>(enemy)},
        {"missing", gm::undefined},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(gm::variable_instance_get(id, c.name) == c.expected);
    }
    // Setting a built-in variable by name writes the field itself, not a separate entry beside it.
    EXPECT_EQ(gm::instance_find(id)->image_angle, 90.0);
    EXPECT_FALSE(gm::variable_instance_exists(id, "missing"));
    EXPECT_TRUE(gm::variable_instance_exists(id, "z"));
    // The id can be read by name, as above, but not written.
    EXPECT_THROW(gm::variable_instance_set(id, "id", 1.0), gm::Error);
    // Unlike a missing name, a missing instance is an error, whether it is asked for by id or, as
    // on the next line, by an object that has none.
    EXPECT_THROW(gm::variable_instance_get(gm::first_instance_id + 999, "x"), gm::Error);
    EXPECT_THROW(gm::variable_instance_get(probe, "x"), gm::Error);
}

} // namespace
