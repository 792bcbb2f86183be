// What the player does on the ground: aiming, shooting along the camera's
// ray, chained punches, jumping and choosing an item.
#include "actors_fixture.hpp"

#include "demo/actors/gun.hpp"
#include "demo/actors/player.hpp"
#include "demo/actors/shell.hpp"
#include "demo/actors/zombie.hpp"

namespace actors_test {
namespace {

using demo::OPlayer;
using demo::OZombie;

// Exercises the player's actions with a loaded, unpaused player standing on the ground. Input
// tests press keys or buttons and run frames, so they pass through the player's own Step, while
// the shot and the lunge are called directly to keep movement out of the numbers. One player
// serves all cases of a table, so each case puts back the state, ammunition or position it
// changed, and some run extra frames until an animation has ended.
class PlayerActions : public ActorsTest {
protected:
    void SetUp() override {
        ActorsTest::SetUp();
        make<OPlayer>(320, 320);
        load_everything();
        // A click in a paused game is spent on turning mouse look on, so without this the first
        // click of a test would do nothing else.
        unpause();
    }
    OPlayer& player() { return *gm::first<OPlayer>(); }
    // Presses both buttons as one step asks, for one frame.
    void click(bool left, bool right) {
        if (left)
            button(gm::mb_left, true);
        if (right)
            button(gm::mb_right, true);
        // Both presses are in place before the single frame, so one step sees them together. No
        // frame follows the release, so a caller reads what the click's own step left behind.
        frames();
        button(gm::mb_left, false);
        button(gm::mb_right, false);
    }
};

TEST_F(PlayerActions, TheRightButtonTogglesAimingWithAmmunition) {
    // The right button is handled before the left. With 3 rounds and no aim, both together turn
    // aiming on and then fire, leaving 2. While aiming, both together turn it off first, so the
    // left button punches and the 3 rounds remain. Firing the last round clears aiming, yet the
    // machine is still in Shoot.
    struct Case {
        const char* label;
        double ammo;
        bool aiming;
        bool left, right;
        bool aimingAfter;
        double ammoAfter;
        const char* state;
    } cases[] = {
        {"no ammunition: the right button does nothing", 0, false, false, true, false, 0, "Idle"},
        {"no ammunition: a left click punches", 0, false, true, true, false, 0, "PunchRight"},
        {"with ammunition it aims", 3, false, false, true, true, 3, "Aim"},
        {"both buttons at once aim and shoot", 3, false, true, true, true, 2, "Shoot"},
        {"both while aiming end it and punch", 3, true, true, true, false, 3, "PunchRight"},
        {"the last round ends aiming", 1, true, true, false, false, 0, "Shoot"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        OPlayer& p = player();
        p.animationStateMachine->change_state(p.stateIdle);
        // Punches alternate hands, so this must be put back for the later punch case to start on
        // the right again.
        p.punchRight = true;
        p.ammo = c.ammo;
        p.aiming = c.aiming;
        click(c.left, c.right);
        EXPECT_EQ(p.aiming, c.aimingAfter);
        EXPECT_DOUBLE_EQ(p.ammo, c.ammoAfter);
        EXPECT_EQ(state_name(*p.animationStateMachine), c.state);
        // let a punch or a shot run out
        p.aiming = false;
        p.ammo = 0;
        frames(60);
    }
}

TEST_F(PlayerActions, AShotHurtsEveryLivingZombieOnTheCameraRay) {
    OPlayer& p = player();
    // Gives the following camera time to settle. Its position and direction are copied afterwards,
    // and shoot is called with no frame in between, so the copies describe the ray the shot uses.
    frames(30);
    const QIRNO_Vec3 from = p.camera->Position;
    const QIRNO_Vec3 along = p.camera->get_forward();
    const auto on_ray = [&](double t) {
        return QIRNO_Vec3(from.X + along.X * t, from.Y + along.Y * t, from.Z + along.Z * t);
    };
    // Distances run from the camera, not from the player, so a zombie in front of the lens but
    // behind the player is hit too. A living zombie does not shield the next one, and one with hp
    // 0 is passed over.
    struct Placed {
        const char* label;
        QIRNO_Vec3 at;
        double hp;
        bool hit;
    } placed[] = {
        {"between the camera and the player", on_ray(20), 100, true},
        {"beyond the player", on_ray(120), 100, true},
        {"dead on the ray", on_ray(90), 0, false},
        {"off the ray", QIRNO_Vec3(on_ray(120).X, on_ray(120).Y + 40, on_ray(120).Z), 100, false},
    };
    std::vector<OZombie*> zombies;
    for (const Placed& z : placed) {
        OZombie& zombie = make<OZombie>(z.at.X, z.at.Y);
        zombie.hp = z.hp;
        // The instance gets just x and y from make, so the collider is lifted onto the ray by
        // hand. A frame before the shot could move it off again.
        zombie.collider->Position->Set(z.at.X, z.at.Y, z.at.Z);
        zombies.push_back(&zombie);
    }
    p.ammo = 2;
    p.aiming = true;
    gm::audio_log_clear();
    p.shoot();
    for (std::size_t i = 0; i < zombies.size(); ++i) {
        SCOPED_TRACE(placed[i].label);
        const double damage = placed[i].hp - zombies[i]->hp;
        if (placed[i].hit) {
            // The damage is drawn at random, so the test can check just its range and that it is a
            // whole number.
            EXPECT_GE(damage, 45);
            EXPECT_LE(damage, 55);
            EXPECT_EQ(damage, std::floor(damage));
            // The push of length 5 follows the camera's heading, not the player's.
            EXPECT_NEAR(zombies[i]->knockback.X, gm::lengthdir_x(5, p.camera->Direction), 1e-9);
            EXPECT_NEAR(zombies[i]->knockback.Y, gm::lengthdir_y(5, p.camera->Direction), 1e-9);
        } else {
            EXPECT_EQ(damage, 0);
        }
    }
    // One round pays for the whole shot, although two zombies were hit.
    EXPECT_DOUBLE_EQ(p.ammo, 1);
    EXPECT_TRUE(p.aiming);
    EXPECT_EQ(gm::instance_number(gm::object_index<demo::OShell>()), 1);
    // the gunshot, then per zombie hit its own hit sound and the shot's
    const std::vector<int> sounds = sounds_played();
    // Two hits give 1 + 2 * 2 = 5 sounds.
    ASSERT_EQ(sounds.size(), 5u);
    EXPECT_TRUE(sounds[0] == 9 || sounds[0] == 2 || sounds[0] == 4 || sounds[0] == 20 || sounds[0] == 26);
    for (std::size_t i = 1; i < sounds.size(); ++i) EXPECT_TRUE(sounds[i] == 0 || sounds[i] == 1);
}

TEST_F(PlayerActions, APunchHitsTheNearestZombieWithin30) {
    // The zombie stands toward +X, so turning to it changes the heading from 90 to 0. At 27 the
    // player turns and lunges at 2; at 5 it keeps 90 and lunges at 1, and the push then follows
    // that unturned heading. At 40 it finds no target but still lunges at 2.
    struct Case {
        const char* label;
        double distance;
        double speed;
        double direction;
        bool hit;
    } cases[] = {
        {"27 away: a long lunge, turned to it", 27, 2, 0, true},
        {"5 away: a short lunge, no turn", 5, 1, 90, true},
        {"40 away: a miss", 40, 2, 90, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        OPlayer& p = player();
        p.animationStateMachine->change_state(p.stateIdle);
        p.direction = 90;
        OZombie& zombie = make<OZombie>(p.x + c.distance, p.y);
        gm::audio_log_clear();
        p.punch();
        EXPECT_DOUBLE_EQ(p.speedCurrent, c.speed);
        EXPECT_NEAR(p.direction, c.direction, 1e-9);
        if (c.hit) {
            EXPECT_GE(100 - zombie.hp, 15);
            EXPECT_LE(100 - zombie.hp, 20);
            EXPECT_NEAR(zombie.knockback.X, gm::lengthdir_x(2, c.direction), 1e-9);
            EXPECT_NEAR(zombie.knockback.Y, gm::lengthdir_y(2, c.direction), 1e-9);
            EXPECT_EQ(sounds_played().back(), demo::sound_punch0);
        } else {
            EXPECT_DOUBLE_EQ(zombie.hp, 100);
            EXPECT_EQ(sounds_played(), std::vector<int>{demo::sound_swing0});
        }
        // Left in place, the zombie at 5 would be the nearest one in the last case and turn its
        // miss into a hit.
        gm::instance_destroy(zombie.id());
        p.speedCurrent = 0;
        p.x = p.y = 320;
    }
}

TEST_F(PlayerActions, PunchesChainOnlyFromTheChainPoint) {
    OPlayer& p = player();
    tap_button(gm::mb_left);
    ASSERT_EQ(state_name(*p.animationStateMachine), "PunchRight");
    tap_button(gm::mb_left);
    EXPECT_EQ(state_name(*p.animationStateMachine), "PunchRight") << "a click before the chain point is ignored";
    // The flag names the hand of the next punch and flips as a punch starts, so it is already
    // false here. The ignored click must not flip it back.
    EXPECT_FALSE(p.punchRight);
    int waited = 0;
    // The chain point comes from an event in the punch animation. The bound of 60 frames ends the
    // wait if that event does not arrive.
    while (!p.chainPunch && waited < 60) {
        frames();
        ++waited;
    }
    ASSERT_TRUE(p.chainPunch);
    EXPECT_EQ(state_name(*p.animationStateMachine), "PunchRight");
    tap_button(gm::mb_left);
    EXPECT_EQ(state_name(*p.animationStateMachine), "PunchLeft");
    EXPECT_FALSE(p.chainPunch);
    EXPECT_TRUE(p.punchRight);
    frames(60);
    EXPECT_EQ(state_name(*p.animationStateMachine), "Idle") << "a punch ends in idle";
}

TEST_F(PlayerActions, EChoosesTheNearestItemStrictlyWithinItsRange) {
    // The nearest item is picked first and its own range is tested afterwards. In the last case it
    // lies at 25, outside its range, and the item at 30 is not considered although its range of
    // 100 would reach the player.
    struct Case {
        const char* label;
        double nearest, farther;
        double fartherRange;
        bool chosen;
    } cases[] = {
        {"just inside the range", 19.9, 200, 20, true},
        {"exactly at the range", 20, 200, 20, false},
        {"only the nearest is looked at", 25, 30, 100, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        OPlayer& p = player();
        demo::OItem& near = make<demo::OItem>(p.x + c.nearest, p.y);
        demo::OItem& far = make<demo::OItem>(p.x, p.y + c.farther);
        far.pickupRange = c.fartherRange;
        tap_key('E');
        EXPECT_EQ(p.pickupTarget.has_value(), c.chosen);
        if (c.chosen) {
            EXPECT_EQ(*p.pickupTarget, near.id());
        }
        gm::instance_destroy(near.id());
        gm::instance_destroy(far.id());
        p.pickupTarget.reset();
        // A chosen item has started the pick-up, and these frames let it run out before the next
        // case presses E.
        frames(100);
    }
}

TEST_F(PlayerActions, SpaceAndETogetherOnlyJump) {
    OPlayer& p = player();
    make<demo::OItem>(p.x + 5, p.y);
    key(gm::vk_space, true);
    key('E', true);
    frames();
    key(gm::vk_space, false);
    key('E', false);
    // The item is 5 away, well within reach, so the empty target is due to the jump taking
    // precedence in that step.
    EXPECT_FALSE(p.pickupTarget);
    EXPECT_GT(p.z, ground);
}

} // namespace
} // namespace actors_test
