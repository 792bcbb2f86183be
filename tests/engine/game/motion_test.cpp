/*
 * Checks mp_potential_step_object, which moves the running instance one step toward a goal while
 * keeping clear of a given object, and the settings that limit its turning. The tests place
 * walkers and walls with simple box masks, take steps through the fixture's step(), and compare
 * position, direction and the returned arrival flag, or ask overlaps_any() whether the masks meet.
 * Both helpers enter the instance with gm::with, since the engine calls act on the current one.
 * The turning settings are kept by the engine between calls, so they have to be set before the
 * step they should affect.
 */
#include "tests/engine/game/game_fixture.hpp"

#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "engine/core/error.hpp"
#include "engine/core/math.hpp"
#include "engine/game/collision_mask.hpp"
#include "engine/game/motion.hpp"
#include "engine/game/random.hpp"
#include "tests/engine/game/mask_sprites.hpp"

namespace {

struct Walker : gm::Object {};
struct Wall : gm::Object {};
struct Brick : Wall {};
struct Scenery : gm::Object {};

class MotionTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        walker = gm::object_add<Walker>("Walker");
        wall = gm::object_add<Wall>("Wall");
        // Registered as a child of Wall, so a step told to avoid wall has to avoid bricks as well.
        brick = gm::object_add<Brick, Wall>("Brick");
        scenery = gm::object_add<Scenery>("Scenery");
        gm::game_start(add_room({{"Instances", 0}}));
        // The origin is in the middle, so this mask reaches 5 units to either side of the
        // instance's position and the tall one 10 across and 30 up and down.
        small = static_cast<int>(qirno_test::centred_box(10, 10).id);
        tall = static_cast<int>(qirno_test::centred_box(20, 60).id);
    }
    gm::Object& make(gm::ObjectIndex object, double x, double y, int mask) {
        gm::Object& inst = *gm::instance_find(gm::instance_create_layer(x, y, "Instances", object));
        // Set after creation because the objects are added without a mask of their own.
        inst.mask_index = mask;
        return inst;
    }
    // One step of `inst`, run as its own event would.
    static bool step(gm::Object& inst, double gx, double gy, double size, gm::InstanceId avoid) {
        bool reached = false;
        // The step takes no instance argument; with makes inst the current one for the call.
        gm::with(inst.id(), [&](gm::Object&) { reached = gm::mp_potential_step_object(gx, gy, size, avoid); });
        return reached;
    }
    static bool overlaps_any(gm::Object& inst, gm::InstanceId what) {
        bool meeting = false;
        // Tests the place where inst already stands. inst itself does not count, which the crowd
        // test relies on when it asks a walker about walkers.
        gm::with(inst.id(), [&](gm::Object&) { meeting = gm::place_meeting(inst.x, inst.y, what); });
        return meeting;
    }
    // Eight walls round (0, 0), half a unit off a 10x10 mask there: no step
    // of 2 in any direction is free.
    void box_in() {
        // The sine is negated because y grows downward: i = 2 is 90 degrees and puts a wall at (0,
        // -10.5), straight above.
        for (int i = 0; i < 8; ++i) make(wall, 10.5 * gm::dcos(i * 45.0), -10.5 * gm::dsin(i * 45.0), small);
    }
    gm::ObjectIndex walker = -1, wall = -1, brick = -1, scenery = -1;
    int small = -1, tall = -1;
};

TEST_F(MotionTest, AnOpenPathStepsExactlyTowardTheGoal) {
    struct Case {
        const char* label;
        double gx, gy, size, heading;
        double x, y; // where the walker from (0, 0) ends
        bool reached;
        double direction;
    };
    // The goal (100, -50) is 50 * sqrt(5) away, so a step of 4 moves by 8 / sqrt(5) across and 4 /
    // sqrt(5) up, which is 2 * diagonal and -diagonal. The direction is atan(50 / 100), about
    // 26.57 degrees, counted from the right and upward.
    const double diagonal = 4.0 / std::sqrt(5.0);
    const Case cases[] = {
        {"one step along the line to the goal", 100, -50, 4, 0, 2 * diagonal, -diagonal, false, 26.565051177077990},
        {"whatever way it faced before", 100, -50, 4, 200, 2 * diagonal, -diagonal, false, 26.565051177077990},
        {"a goal within a step is landed on", -3, 0, 4, 0, -3, 0, true, 180},
        {"a goal exactly a step away", 0, 4, 4, 0, 0, 4, true, 270},
        {"at the goal it stays and has arrived", 0, 0, 4, 45, 0, 0, true, 45},
        {"a step of 0 moves and turns nothing", 50, 0, 0, 45, 0, 0, false, 45},
        {"a negative step moves nothing", 50, 0, -2, 45, 0, 0, false, 45},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        gm::Object& inst = make(walker, 0, 0, small);
        // a wall of another object on the line does not count
        make(scenery, 2, -1, tall);
        inst.direction = c.heading;
        // The object to avoid is walker, and inst is the one walker there, so its own mask must
        // not block it.
        EXPECT_EQ(step(inst, c.gx, c.gy, c.size, walker), c.reached);
        EXPECT_NEAR(inst.x, c.x, 1e-12);
        EXPECT_NEAR(inst.y, c.y, 1e-12);
        EXPECT_NEAR(inst.direction, c.direction, 1e-9);
        // Clears the room, or the next case would start among this one's instances.
        gm::instance_destroy(gm::all);
    }
}

TEST_F(MotionTest, GetsAroundABlockerWithoutEverOverlapping) {
    struct Block {
        double x, y;
        bool tall = true;   // a 20x60 wall, else a 10x10 block
        bool brick = false; // of the wall's descendant
    };
    struct Case {
        const char* label;
        double heading;            // the walker's direction at the start
        std::vector<Block> blocks; // what stands between (0, 0) and (100, 0)
    };
    // A block given as {50, 0} keeps the defaults and is a tall wall, covering x from 40 to 60 and
    // y from -30 to 30. The row of small blocks covers y from -35 to 25. The wall at 16 starts at
    // x = 6, one unit from the walker's edge at 5, so the first step of 2 straight ahead is
    // already blocked.
    const Case cases[] = {
        {"a wall across the line", 0, {{50, 0}}},
        {"the wall, heading the other way", 180, {{50, 0}}},
        {"a wall off centre", 0, {{50, 12}}},
        {"a wall of a descendant", 0, {{50, 0, true, true}}},
        {"a row of small blocks",
         0,
         {{40, -30, false}, {40, -20, false}, {40, -10, false}, {40, 0, false}, {40, 10, false}, {40, 20, false}}},
        {"a wall right in front at the start", 0, {{16, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        gm::Object& inst = make(walker, 0, 0, small);
        inst.direction = c.heading;
        for (const Block& b : c.blocks) make(b.brick ? brick : wall, b.x, b.y, b.tall ? tall : small);
        bool reached = false;
        int steps = 0;
        // the straight way is 50 steps; the way round takes at most twice that
        for (; steps < 100 && !reached; ++steps) {
            reached = step(inst, 100, 0, 2, wall);
            // Asserted after every step, since an overlap on the way would not show in the final
            // position.
            ASSERT_FALSE(overlaps_any(inst, wall)) << "after step " << steps << " at " << inst.x << ", " << inst.y;
        }
        EXPECT_TRUE(reached) << "stopped at " << inst.x << ", " << inst.y;
        // Exact, because the last step lands on the goal instead of passing it.
        EXPECT_EQ(inst.x, 100);
        EXPECT_EQ(inst.y, 0);
        gm::instance_destroy(gm::all);
    }
}

TEST_F(MotionTest, ACrowdWalkingToOneGoalNeverEndsUpOverlapping) {
    // A fixed seed gives the same starting places in each run.
    gm::random_set_seed(7);
    std::vector<gm::Object*> crowd;
    // A walker dropped onto another is destroyed and drawn again, so the crowd starts with no
    // overlap. The pointers are kept while more instances come and go, so an instance must not
    // move in memory.
    while (crowd.size() < 12) {
        gm::Object& inst = make(walker, gm::random_range(-150, 150), gm::random_range(-150, 150), small);
        if (overlaps_any(inst, walker))
            gm::instance_destroy(inst.id());
        else
            crowd.push_back(&inst);
    }
    for (int frame = 0; frame < 120; ++frame) {
        for (gm::Object* inst : crowd) {
            step(*inst, 0, 0, 1.5, walker);
            // One walker moves at a time, so checking the one that moved covers all pairs.
            ASSERT_FALSE(overlaps_any(*inst, walker)) << "frame " << frame;
        }
    }
    // they gathered about the goal rather than standing still
    for (gm::Object* inst : crowd) EXPECT_LT(std::hypot(inst->x, inst->y), 60.0);
}

TEST_F(MotionTest, BoxedInItTurnsOnTheSpotOrNotAtAll) {
    struct Case {
        const char* label;
        bool on_spot;
        double direction_after; // from 0, with the goal at 0
    };
    const Case cases[] = {
        {"turns by the maximum rotation without moving", true, 30},
        {"with turning on the spot off it stays as it was", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The arguments are the maximum rotation, the rotation step, the look-ahead and whether to
        // turn on the spot. Just the last one differs between the cases.
        gm::mp_potential_settings(30, 10, 3, c.on_spot);
        gm::Object& inst = make(walker, 0, 0, small);
        box_in();
        EXPECT_FALSE(step(inst, 100, 0, 2, wall));
        EXPECT_EQ(inst.x, 0);
        EXPECT_EQ(inst.y, 0);
        EXPECT_DOUBLE_EQ(inst.direction, c.direction_after);
        gm::instance_destroy(gm::all);
    }
}

TEST_F(MotionTest, AWalkerStandingOnAMaskWalksOutOfIt) {
    gm::Object& inst = make(walker, 0, 0, small);
    make(wall, 3, 0, small);
    // The walls' centres are 3 apart at first and 5 after the step, still an overlap of the two
    // 10-wide masks. The step is allowed all the same, or the walker would be stuck for good.
    EXPECT_FALSE(step(inst, -100, 0, 2, wall));
    EXPECT_DOUBLE_EQ(inst.x, -2);
    // and one without a mask goes through walls
    gm::Object& ghost = make(walker, 40, 0, static_cast<int>(gm::noone));
    make(wall, 44, 0, tall);
    for (int i = 0; i < 5; ++i) step(ghost, 100, 0, 2, wall);
    // Five steps of 2 from 40, straight through the wall at 44.
    EXPECT_DOUBLE_EQ(ghost.x, 50);
}

TEST_F(MotionTest, BadArgumentsAreRefused) {
    gm::Object& inst = make(walker, 0, 0, small);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Called outside of with, so there is no instance to move.
    EXPECT_THROW(gm::mp_potential_step_object(10, 0, 1, wall), gm::Error); // no running instance
    gm::with(inst.id(), [&](gm::Object&) {
        EXPECT_THROW(gm::mp_potential_step_object(nan, 0, 1, wall), gm::Error);
        EXPECT_THROW(gm::mp_potential_step_object(0, inf, 1, wall), gm::Error);
        EXPECT_THROW(gm::mp_potential_step_object(10, 0, nan, wall), gm::Error);
        EXPECT_THROW(gm::mp_potential_step_object(10, 0, 1, 42), gm::Error);
    });
    EXPECT_EQ(inst.x, 0);
    struct Case {
        const char* label;
        double maxrot, rotstep, ahead;
    };
    // A row spoils one value and keeps the others at 30, 10 and 3, so the refusal must come from
    // that value.
    const Case refused[] = {
        {"a negative maximum rotation", -1, 10, 3}, {"a rotation step of 0", 30, 0, 3},
        {"a NaN rotation step", 30, nan, 3},        {"no look-ahead", 30, 10, 0},
        {"an endless look-ahead", 30, 10, inf},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.label);
        EXPECT_THROW(gm::mp_potential_settings(c.maxrot, c.rotstep, c.ahead, true), gm::Error);
    }
    // the defaults still hold: boxed in, it turns 30 degrees on the spot
    box_in();
    // A refused call must not store part of its arguments: had the maximum of -1 or the rotation
    // step of 0 been kept, this turn would not come out at 30.
    step(inst, 100, 0, 2, wall);
    EXPECT_DOUBLE_EQ(inst.direction, 30);
}

} // namespace
