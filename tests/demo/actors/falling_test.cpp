// The falling-object base: integration, gravity, landing and the terrain's
// edge, on one step or a few.
#include "actors_fixture.hpp"

#include "demo/actors/object3d.hpp"
#include "demo/shared/game_globals.hpp"

namespace actors_test {
namespace {

using demo::OObject3D;

// Drives the base object's End Step and compares position, height, vertical speed and the ground
// flag with worked values. The table covers single steps from a chosen start, and two longer runs
// show how those steps add up over a jump and a slope. These call on_end_step directly, so no
// other event touches the actor; the last test confirms that an ordinary frame reaches the same
// code.
class Falling : public ActorsTest {};

// The defaults put an actor at ground height, inside the terrain and motionless, but with onGround
// false. A case names just the members that differ, so one that needs a resting actor must set
// onGround itself.
struct Start {
    double x = 320, y = 320, z = ground, zspeed = 0, speed = 0, direction = 0;
    bool onGround = false;
};
struct After {
    double x, y, z, zspeed;
    bool onGround;
};

TEST_F(Falling, OneStep) {
    // Height moves by the old zspeed before gravity takes 0.1 from it: a resting actor with 0.2
    // ends at ground + 0.2 with 0.1 left, while 0.1 is too little to leave the ground. A pause
    // stops both for an airborne actor, yet a grounded one is still snapped to the surface and
    // loses its zspeed. Past the edge, 639.5 + 1 = 640.5, there is no surface to snap to, so
    // gravity acts at once.
    struct Case {
        const char* label;
        Start start;
        double gameSpeed;
        After after;
    } cases[] = {
        {"created at 0 under higher ground lands on it", {.z = 0}, 1, {320, 320, ground, 0, true}},
        {"resting with zspeed 0.1 stays on the ground",
         {.zspeed = 0.1, .onGround = true},
         1,
         {320, 320, ground, 0, true}},
        {"resting with zspeed 0.2 leaves it",
         {.zspeed = 0.2, .onGround = true},
         1,
         {320, 320, ground + 0.2, 0.1, false}},
        {"airborne and paused keeps its height and speed", {.z = 50, .zspeed = 1.5}, 0, {320, 320, 50, 1.5, false}},
        {"grounded and paused is set back on the ground",
         {.z = 12, .zspeed = -3, .onGround = true},
         0,
         {320, 320, ground, 0, true}},
        {"below the surface while rising is lifted onto it", {.z = 5, .zspeed = 1}, 1, {320, 320, ground, 0, true}},
        {"heading 0 moves toward +X", {.z = 100, .speed = 2, .direction = 0}, 1, {322, 320, 100, -0.1, false}},
        {"heading 90 moves toward -Y", {.z = 100, .speed = 2, .direction = 90}, 1, {320, 318, 100, -0.1, false}},
        {"heading 180 moves toward -X", {.z = 100, .speed = 2, .direction = 180}, 1, {318, 320, 100, -0.1, false}},
        {"across the edge it loses the ground and starts falling",
         {.x = 639.5, .speed = 1, .onGround = true},
         1,
         {640.5, 320, ground, -0.1, false}},
        {"outside the terrain nothing holds it",
         {.x = -50, .z = -300, .zspeed = -20},
         1,
         {-50, 320, -320, -20.1, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        OObject3D& actor = make<OObject3D>(c.start.x, c.start.y);
        actor.z = c.start.z;
        actor.zspeed = c.start.zspeed;
        actor.speedCurrent = c.start.speed;
        actor.direction = c.start.direction;
        actor.onGround = c.start.onGround;
        // The paused cases leave the global at 0, so every case writes it anew.
        demo::global().gameSpeed = c.gameSpeed;
        actor.on_end_step();
        EXPECT_NEAR(actor.x, c.after.x, 1e-9);
        EXPECT_NEAR(actor.y, c.after.y, 1e-9);
        EXPECT_NEAR(actor.z, c.after.z, 1e-9);
        EXPECT_NEAR(actor.zspeed, c.after.zspeed, 1e-9);
        EXPECT_EQ(actor.onGround, c.after.onGround);
        gm::instance_destroy(actor.id());
    }
}

TEST_F(Falling, SmallJumpRisesThenLands) {
    OObject3D& actor = make<OObject3D>(320, 320);
    actor.z = ground;
    actor.onGround = true;
    actor.zspeed = 0.2;
    std::vector<double> heights;
    for (int i = 0; i < 8; ++i) {
        actor.on_end_step();
        heights.push_back(actor.z);
    }
    // Worked from 0.2: the steps add 0.2, 0.1, 0 and -0.1, giving 0.2, 0.3, 0.3 and 0.2 above the
    // ground. The fifth step brings it back to the surface, and the remaining ones show that it
    // stays there.
    EXPECT_NEAR(heights[0], ground + 0.2, 1e-9);
    EXPECT_NEAR(heights[1], ground + 0.3, 1e-9);
    EXPECT_NEAR(heights[2], ground + 0.3, 1e-9);
    EXPECT_NEAR(heights[3], ground + 0.2, 1e-9);
    EXPECT_DOUBLE_EQ(heights.back(), ground);
    EXPECT_TRUE(actor.onGround);
}

TEST_F(Falling, FollowsASlopeDownInsteadOfLeavingIt) {
    // rising by 1 per cell of 10: height x / 10
    set_ground([](int i, int) { return static_cast<double>(i); });
    OObject3D& actor = make<OObject3D>(300, 320);
    actor.z = 30;
    actor.onGround = true;
    actor.direction = 180;
    actor.speedCurrent = 1;
    // Each step moves 1 toward -X, where the ground is 0.1 lower. An actor that merely fell would
    // be in the air after the first step, so the flag is checked at every step and not just at the
    // end, where x is 250.
    for (int i = 0; i < 50; ++i) {
        actor.on_end_step();
        ASSERT_TRUE(actor.onGround) << "step " << i;
        ASSERT_NEAR(actor.z, actor.x / 10.0, 1e-9) << "step " << i;
    }
    EXPECT_NEAR(actor.x, 250, 1e-9);
}

TEST_F(Falling, RunsInTheEndStepOfEveryFrame) {
    OObject3D& actor = make<OObject3D>(320, 320);
    frames(1);
    EXPECT_DOUBLE_EQ(actor.z, ground);
    EXPECT_TRUE(actor.onGround);
}

} // namespace
} // namespace actors_test
