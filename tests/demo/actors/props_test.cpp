// Damage numbers, pick-up items and the gun, and ejected shells.
#include "actors_fixture.hpp"

#include <set>

#include "demo/actors/floating_text.hpp"
#include "demo/actors/gun.hpp"
#include "demo/actors/player.hpp"
#include "demo/actors/shell.hpp"
#include "demo/flow/main_controller.hpp"
#include "demo/shared/game_globals.hpp"

namespace actors_test {
namespace {

using demo::OFloatingText;
using demo::OShell;

class Props : public ActorsTest {};

TEST_F(Props, ANumberArcsAwayAndGoesOnTheGround) {
    OFloatingText& number = make<OFloatingText>(320, 320);
    EXPECT_EQ(number.text, "");
    EXPECT_DOUBLE_EQ(number.zspeed, 1);
    EXPECT_GE(number.speedCurrent, 0.5);
    EXPECT_LT(number.speedCurrent, 1);
    EXPECT_GE(number.direction, 0);
    EXPECT_LT(number.direction, 360);
    number.z = ground + 42;
    // The id outlives the instance, so the loop below asks by id and not through the reference.
    const gm::InstanceId id = number.id();
    frames(10);
    // The rise starts at 1 and fits a loss of 0.1 a step, so ten steps add 1 + 0.9 + ... + 0.1 =
    // 5.5. Kept up, that pattern brings the number back down the 42 units to the ground at about
    // step 42, well past the 30 asked for below.
    EXPECT_NEAR(number.z, ground + 42 + 5.5, 1e-9);
    int frame = 10;
    while (gm::instance_exists(id) && frame < 200) {
        frames();
        ++frame;
    }
    EXPECT_FALSE(gm::instance_exists(id));
    EXPECT_GT(frame, 30);
}

TEST_F(Props, ANumberGoesInItsFirstStepWhereItCannotFloat) {
    struct Case {
        const char* label;
        double x, z;
        bool stays;
    } cases[] = {
        {"off the terrain", -30, 100, false},
        {"at the ground's height", 320, ground, false},
        {"below the ground", 320, 2, false},
        {"above it", 320, ground + 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        OFloatingText& number = make<OFloatingText>(c.x, 320);
        const gm::InstanceId id = number.id();
        // The height is set after creation and before the first frame, so it is the height that
        // the first step judges. Being exactly at the ground's height already counts as landed.
        number.z = c.z;
        frames();
        EXPECT_EQ(gm::instance_exists(id), c.stays);
        // Three of the four cases get here with the instance already gone, so this relies on the
        // call accepting an id that no longer names one.
        gm::instance_destroy(id);
    }
}

TEST_F(Props, NumbersHangStillWhilePaused) {
    demo::global().gameSpeed = 0;
    OFloatingText& number = make<OFloatingText>(320, 320);
    number.z = ground + 20;
    // Fifty frames outlast the 34 or so that a fall from 20 above the ground would take at the
    // pace seen in the first test.
    frames(50);
    EXPECT_TRUE(number.alive());
    EXPECT_DOUBLE_EQ(number.x, 320);
    EXPECT_DOUBLE_EQ(number.z, ground + 20);
}

TEST_F(Props, ItemsStayInsideTheTerrain) {
    struct Case {
        const char* label;
        double x, y, toX, toY;
    } cases[] = {
        {"left of it", -10, 50, 0, 50},
        {"beyond its far edge", 700, 660, 640, 640},
        {"inside", 123, 456, 123, 456},
    };
    // Each axis is held to 0..640 by itself: (-10, 50) becomes (0, 50), with y untouched. The step
    // is called directly, so no other part of a frame can move the item.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        demo::OItem& item = make<demo::OItem>(c.x, c.y);
        EXPECT_DOUBLE_EQ(item.pickupRange, 20);
        item.on_step();
        EXPECT_DOUBLE_EQ(item.x, c.toX);
        EXPECT_DOUBLE_EQ(item.y, c.toY);
        gm::instance_destroy(item.id());
    }
}

TEST_F(Props, AGunGivesThreeToSixRoundsAPlainItemNothing) {
    demo::OPlayer& player = make<demo::OPlayer>(320, 320);
    std::set<double> seen;
    // Comparing whole sets checks both sides: a value outside 3 to 6, or a fraction, would add an
    // element, and a value never drawn would leave one out. Sixty draws make such a gap very
    // unlikely.
    for (int i = 0; i < 60; ++i) {
        demo::OGun& gun = make<demo::OGun>(100, 100);
        seen.insert(gun.ammo);
        gm::instance_destroy(gun.id());
    }
    EXPECT_EQ(seen, (std::set<double>{3, 4, 5, 6}));

    demo::OGun& gun = make<demo::OGun>(100, 100);
    // Overwrites the random load so that the sum is exact: 2 + 4 = 6. The plain item picked up
    // afterwards must leave that 6 alone.
    gun.ammo = 4;
    player.ammo = 2;
    gun.OnPickUp(player);
    EXPECT_DOUBLE_EQ(player.ammo, 6);
    make<demo::OItem>(100, 100).OnPickUp(player);
    EXPECT_DOUBLE_EQ(player.ammo, 6);
}

TEST_F(Props, AGunRestsOnTheGroundItFallsTo) {
    // A height of 12 differs from the 0 a gun is created with, so the check after one frame can
    // only pass if the step has read the ground.
    set_ground([](int, int) { return 12.0; });
    demo::OGun& gun = make<demo::OGun>(320, 320);
    EXPECT_DOUBLE_EQ(gun.z, 0);
    frames();
    EXPECT_DOUBLE_EQ(gun.z, 12);
}

TEST_F(Props, AShellClinksOnceWhenItLandsAndGoes600StepsLater) {
    OShell& first = make<OShell>(320, 320);
    OShell& second = make<OShell>(330, 320);
    const gm::InstanceId id = first.id();
    // Equal heights and speeds make both shells land in the same frame, so watching the first is
    // enough to know when to count the clinks of both.
    first.z = second.z = ground + 3;
    first.speedCurrent = second.speedCurrent = 0.4;
    gm::audio_log_clear();
    int steps = 0;
    while (!first.onGround && steps < 100) {
        frames();
        ++steps;
    }
    const std::vector<int> landed = sounds_played();
    ASSERT_EQ(landed.size(), 2u) << "each of the two that landed together clinks";
    for (int sound : landed)
        EXPECT_NE(std::set<int>({demo::sound_shell0, demo::sound_shell7, demo::sound_shell2, demo::sound_shell4,
                                 demo::sound_shell1, demo::sound_shell3, demo::sound_shell5, demo::sound_shell6})
                      .count(sound),
                  0u);
    EXPECT_DOUBLE_EQ(first.alarm[0], 600 - 0);
    frames(100);
    EXPECT_EQ(sounds_played().size(), 2u) << "a landed shell never clinks again";
    EXPECT_LT(first.speedCurrent, 0.4 * 0.01);
    // 100 frames have passed since the landing, so these bring the count to 599, the last at which
    // the shell exists; the one after them is the 600th.
    frames(499);
    EXPECT_TRUE(gm::instance_exists(id));
    frames(1);
    EXPECT_FALSE(gm::instance_exists(id));
}

// The speed is multiplied by 1 - 0.05 * n for a frame n nominal steps long, floored at zero. Two
// steps give 0.9 and not 0.95 * 0.95 = 0.9025, a gap the tolerance can tell; twenty-five would
// give -0.25 and so stop the shell.
TEST_F(Props, ASlidingShellSlowsByTheFrameLengthAndNeverReverses) {
    struct Case {
        const char* label;
        std::int64_t step_us;
        double factor;
    } cases[] = {
        {"a nominal step", 16667, 0.95},
        {"a step of two", 33334, 0.9},
        {"a step of twenty-five stops it", 25 * 16667, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        OShell& shell = make<OShell>(320, 320);
        // A nominal frame lands the shell first, and its speed is set only after that, so the
        // measured frame is all sliding.
        frames();
        ASSERT_TRUE(shell.onGround);
        shell.speedCurrent = 1;
        set_step(c.step_us);
        frames();
        set_step(16667);
        EXPECT_NEAR(shell.speedCurrent, c.factor, 1e-4);
        gm::instance_destroy(shell.id());
    }
}

TEST_F(Props, AShellPastTheTerrainsEdgeGoesBelowTheFallOutHeight) {
    OShell& shell = make<OShell>(-20, 320);
    const gm::InstanceId id = shell.id();
    double lowest = 0;
    for (int i = 0; i < 200 && gm::instance_exists(id); ++i) {
        // Read before the frame runs, because the shell may be gone after it. The last value kept
        // is thus the final height it was alive at, just above the -200 it falls through.
        lowest = shell.z;
        frames();
    }
    EXPECT_FALSE(gm::instance_exists(id));
    EXPECT_LT(lowest, -190);
    EXPECT_GE(lowest, -200);
}

} // namespace
} // namespace actors_test

namespace actors_test {
namespace {

TEST_F(Props, ShellsJoinAndLeaveTheControllersBatch) {
    // The controller is made before the shells so that its batch is there for them to join.
    // Joining and leaving happen on creation and destruction, with no frame in between.
    demo::OMain& main = make<demo::OMain>(0, 0);
    ASSERT_NE(main.batchShell, nullptr);
    OShell& first = make<OShell>(320, 320);
    OShell& second = make<OShell>(330, 320);
    EXPECT_DOUBLE_EQ(main.batchShell->InstanceCount, 2);
    gm::instance_destroy(first.id());
    EXPECT_DOUBLE_EQ(main.batchShell->InstanceCount, 1);
    // once the controller has cleaned up, a shell leaves nothing to touch
    gm::instance_destroy(main.id());
    EXPECT_EQ(main.batchShell, nullptr);
    gm::instance_destroy(second.id());
    EXPECT_FALSE(gm::instance_exists(second.id()));
}

} // namespace
} // namespace actors_test
