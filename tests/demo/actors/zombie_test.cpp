// The zombies: their set-up, their materials, their course from waking to
// dying under a seed, and their life cycle to removal.
#include "actors_fixture.hpp"

#include "demo/actors/floating_text.hpp"
#include "demo/actors/gun.hpp"
#include "demo/actors/player.hpp"
#include "demo/actors/zombie.hpp"
#include "demo/actors/zombie_material.hpp"
#include "demo/effects/particle_emitters.hpp"
#include "demo/shared/game_globals.hpp"

namespace actors_test {
namespace {

using demo::OPlayer;
using demo::OZombie;

class Zombie : public ActorsTest {
protected:
    // The player has to exist before a test makes its zombies, since a zombie already faces the
    // player when it is created.
    void SetUp() override {
        ActorsTest::SetUp();
        make<OPlayer>(320, 320);
    }
    // Looks the player up on each call and dereferences the result unchecked, so it may be used
    // only while a player exists.
    OPlayer& player() { return *gm::first<OPlayer>(); }
};

TEST_F(Zombie, StartsDeactivatedDissolvedAndFacingThePlayer) {
    OZombie& zombie = make<OZombie>(320, 220);
    EXPECT_EQ(state_name(*zombie.animationStateMachine), "Deactivated");
    EXPECT_GE(zombie.timeout, 500);
    EXPECT_LT(zombie.timeout, 1000);
    EXPECT_DOUBLE_EQ(zombie.dissolve, 1);
    EXPECT_FALSE(zombie.dropGun);
    EXPECT_FALSE(zombie.destroy);
    EXPECT_FALSE(zombie.timeoutAttack);
    EXPECT_DOUBLE_EQ(zombie.knockback.Length(), 0);
    // The player stands 100 further along y, and y grows downwards on the screen, so straight down
    // is 270 degrees.
    EXPECT_DOUBLE_EQ(zombie.direction, 270);
    EXPECT_DOUBLE_EQ(zombie.directionBody, 270);
    EXPECT_DOUBLE_EQ(zombie.z, ground);
    EXPECT_DOUBLE_EQ(zombie.collider->Position->Z, ground);
    EXPECT_DOUBLE_EQ(zombie.collider->Size->Z, 18);

    // With x at -40 this one is off the terrain, where there is no ground height to take, and it
    // stays at 0.
    OZombie& outside = make<OZombie>(-40, 100);
    EXPECT_DOUBLE_EQ(outside.z, 0);
}

TEST_F(Zombie, PlacedInTheRoomItShowsAtOnceAndDropsAGun) {
    OZombie& zombie = make<OZombie>(320, 220);
    // Called by hand because make() only creates the instance. It turns the two defaults checked
    // in the test before, dissolve 1 and no gun, into their opposites.
    OZombie::roomCreationCode(zombie);
    EXPECT_TRUE(zombie.dropGun);
    EXPECT_DOUBLE_EQ(zombie.dissolve, 0);
}

TEST_F(Zombie, SharesItsAnimationsAndAddsTheirEventsOnce) {
    OZombie& first = make<OZombie>(320, 220);
    OZombie& second = make<OZombie>(220, 220);
    load_everything();
    // The third zombie comes after the animations have loaded, the first two before, so both
    // orders are covered. A zombie that added the events again would double the entries in the
    // lists compared below.
    make<OZombie>(120, 220);
    load_everything();
    EXPECT_EQ(first.animWalk, second.animWalk);
    EXPECT_EQ(first.animAttack, second.animAttack);
    std::vector<std::pair<double, std::string>> walk, attack;
    for (const auto& e : first.animWalk->events()) walk.emplace_back(e.Frame, e.Name);
    for (const auto& e : first.animAttack->events()) attack.emplace_back(e.Frame, e.Name);
    EXPECT_EQ(walk, (std::vector<std::pair<double, std::string>>{{0, "Footstep"}, {32, "Footstep"}}));
    EXPECT_EQ(attack, (std::vector<std::pair<double, std::string>>{{50, "Attack"}}));
}

TEST_F(Zombie, ReceivingDamageShowsANumberAndPlaysAHit) {
    OZombie& zombie = make<OZombie>(320, 220);
    gm::audio_log_clear();
    zombie.ReceiveDamage(25);
    EXPECT_DOUBLE_EQ(zombie.hp, 75);
    EXPECT_DOUBLE_EQ(zombie.hurt, 1);
    // No frame has run since the hit, so the number still has the exact place it was created at,
    // 42 above the zombie.
    ASSERT_EQ(gm::instance_number(gm::object_index<demo::OFloatingText>()), 1);
    const demo::OFloatingText& number = *gm::first<demo::OFloatingText>();
    EXPECT_EQ(number.text, "-25");
    EXPECT_DOUBLE_EQ(number.z, zombie.z + 42);
    EXPECT_DOUBLE_EQ(number.x, zombie.x);
    const std::vector<std::string> lines = sound_lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_TRUE(sounds_played() == std::vector<int>{demo::sound_hit0} ||
                sounds_played() == std::vector<int>{demo::sound_hit1});
    EXPECT_NE(lines[0].find(", 40, 10, 200, 1, false, 1)"), std::string::npos) << lines[0];
    // Takes the text after the last comma of the second sound line; the conversion stops at the
    // closing bracket, so an ending of ", 1.2)" gives 1.2.
    const double pitch = std::stod(lines[1].substr(lines[1].rfind(", ") + 2));
    EXPECT_GE(pitch, 1);
    EXPECT_LT(pitch, 1.5);
}

// The limit of 30 is inclusive and height is left out: in the second case the true distance is
// about 202, yet the player counts as in range.
TEST_F(Zombie, ThePlayerIsInRangeAt30InThePlane) {
    struct Case {
        const char* label;
        double dx, dz;
        bool in;
    } cases[] = {{"30 away", 30, 0, true}, {"30 away far below", 30, -200, true}, {"30.01 away", 30.01, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        OZombie& zombie = make<OZombie>(320 + c.dx, 320);
        zombie.z += c.dz;
        EXPECT_EQ(zombie.playerInRange(), c.in);
        gm::instance_destroy(zombie.id());
    }
}

TEST_F(Zombie, MaterialsAreBuiltOnceAndEachZombieOwnsACopy) {
    EXPECT_EQ(demo::MatZombie(), demo::MatZombie());
    EXPECT_EQ(demo::MatZombieMale(), demo::MatZombieMale());
    EXPECT_NE(demo::MatZombieMale(), demo::MatZombieFemale());
    for (const auto& variant : {demo::MatZombieMale(), demo::MatZombieFemale()}) {
        // Both variants reuse the base material's shaders, and their shadow pass takes the base's
        // depth-only shader.
        EXPECT_EQ(variant->get_shader(QIRNO_ERenderPass::Forward),
                  demo::MatZombie()->get_shader(QIRNO_ERenderPass::Forward));
        EXPECT_EQ(variant->get_shader(QIRNO_ERenderPass::Shadows),
                  demo::MatZombie()->get_shader(QIRNO_ERenderPass::DepthOnly));
        EXPECT_EQ(variant->Culling, 0);
    }
    EXPECT_EQ(demo::MatZombieMale()->RenderQueue->Name, "MaleZombies");
    EXPECT_EQ(demo::MatZombieFemale()->RenderQueue->Name, "FemaleZombies");

    int male = 0, female = 0;
    // Holding the materials here keeps them alive, so a new one cannot get the address of a freed
    // one and be taken for a repeat.
    std::vector<std::shared_ptr<QIRNO_DefaultMaterial>> seen;
    for (int i = 0; i < 40; ++i) {
        OZombie& zombie = make<OZombie>(10 + i * 10, 100);
        EXPECT_EQ(std::find(seen.begin(), seen.end(), zombie.material), seen.end());
        seen.push_back(zombie.material);
        (zombie.material->RenderQueue == demo::MatZombieMale()->RenderQueue ? male : female) += 1;
    }
    // An even split would be 20 each. The lower bound leaves room for chance and still fails if
    // one variant is hardly ever picked. The count works because a copied material keeps the
    // render queue of its variant.
    EXPECT_GT(male, 5);
    EXPECT_GT(female, 5);
}

TEST_F(Zombie, CourseFromWakingToAttackingUnderASeed) {
    OZombie& zombie = make<OZombie>(320, 380);
    load_everything();
    unpause();
    std::vector<std::string> trace;
    double hp = player().hp;
    // Ends at the first hit on the player, or after 900 frames if none comes. A state is noted
    // only when it differs from the last one noted, so the trace lists changes and not frames.
    for (int i = 0; i < 900 && hp == player().hp; ++i) {
        frames();
        const std::string state = state_name(*zombie.animationStateMachine);
        if (trace.empty() || trace.back() != state)
            trace.push_back(state);
    }
    // The zombie starts 60 away and has to close to 30, which is the Walk; it passes through Idle
    // again on arrival before it attacks.
    EXPECT_EQ(trace, (std::vector<std::string>{"Deactivated", "Idle", "Walk", "Idle", "Attack"}));
    // A single hit takes a third of 100, leaving about 66.67.
    EXPECT_NEAR(player().hp, 100 - 100.0 / 3, 1e-9);
    EXPECT_LE(gm::point_distance(zombie.x, zombie.y, 320, 320), 30 + 1e-5);
    EXPECT_NEAR(zombie.direction, 90, 1e-6) << "facing the player";
}

TEST_F(Zombie, DyingFromAnyLivingStateExceptDuringAnAttack) {
    OZombie& zombie = make<OZombie>(320, 380);
    load_everything();
    unpause();
    struct Case {
        const char* label;
        std::shared_ptr<QIRNO_AnimationState> OZombie::*from;
        const char* after;
    } cases[] = {
        {"deactivated", &OZombie::stateDeactivated, "Death"},
        {"idle", &OZombie::stateIdle, "Death"},
        {"walking", &OZombie::stateWalk, "Death"},
        {"attacking finishes the attack", &OZombie::stateAttack, "Attack"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // One zombie serves all the cases: the state is forced here, even out of Death, and its
        // health is put back at the end of the round.
        zombie.animationStateMachine->change_state(zombie.*c.from);
        // A value below zero shows that entering Death also raises the health to exactly 0.
        zombie.hp = -3;
        // Updates the state machine alone, for one nominal step, so the result is that of a single
        // transition check and not of a whole frame.
        zombie.animationStateMachine->update(16667);
        EXPECT_EQ(state_name(*zombie.animationStateMachine), c.after);
        if (std::string(c.after) == "Death") {
            EXPECT_EQ(zombie.mask_index, gm::noone);
            EXPECT_DOUBLE_EQ(zombie.hp, 0);
        }
        zombie.hp = 100;
    }
}

// The push moves the zombie at full strength for the whole frame and decays afterwards by a tenth
// per nominal step, never past zero. Five steps move 5 * 5 = 25 and leave 5 * (1 - 0.5) = 2.5;
// twenty move 100 and leave 0 where the formula alone would give -5.
TEST_F(Zombie, KnockbackMovesDecaysAndStopsOnALongFrame) {
    OZombie& zombie = make<OZombie>(320, 380);
    load_everything();
    unpause();
    struct Case {
        const char* label;
        std::int64_t step_us;
        double moved, left;
    } cases[] = {
        {"a nominal frame", 16667, 5, 4.5},
        {"a frame of five", 5 * 16667, 25, 2.5},
        {"a frame of twenty stops the push", 20 * 16667, 100, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Deactivated with a huge timeout, the zombie does not wake and walk, so the knockback is
        // all that moves it.
        zombie.animationStateMachine->change_state(zombie.stateDeactivated);
        zombie.timeout = 1e9;
        zombie.x = 320;
        zombie.knockback = QIRNO_Vec3(5, 0, 0);
        set_step(c.step_us);
        frames();
        set_step(16667);
        // The step of 16667 microseconds is slightly over a sixtieth of a second, so the longest
        // case moves about 100.002; the tolerance allows for that.
        EXPECT_NEAR(zombie.x, 320 + c.moved, 1e-2);
        EXPECT_NEAR(zombie.knockback.X, c.left, 1e-3);
    }
}

TEST_F(Zombie, PausedNothingCountsDownOrFades) {
    OZombie& zombie = make<OZombie>(320, 380);
    load_everything();
    // The game speed is still 0 because unpause() was not called. Running, thirty frames would
    // take about half a unit off the dissolve value.
    frames(30);
    EXPECT_DOUBLE_EQ(demo::global().gameSpeed, 0);
    const double timeout = zombie.timeout;
    EXPECT_DOUBLE_EQ(zombie.dissolve, 1);
    EXPECT_DOUBLE_EQ(zombie.timeout, timeout);
    EXPECT_EQ(state_name(*zombie.animationStateMachine), "Deactivated");
}

TEST_F(Zombie, FadesInThenDissolvesAfterDeathAndGoesWithItsKillAndGun) {
    OZombie& zombie = make<OZombie>(320, 220);
    const gm::InstanceId id = zombie.id();
    zombie.dropGun = true;
    load_everything();
    unpause();
    frames(30);
    // 31 steps and not 30, as one step of fading has already passed when frames(30) begins: 1 - 31
    // * 0.016667 is about 0.483.
    EXPECT_NEAR(zombie.dissolve, 1 - 31 * 16667e-6, 1e-9) << "fading in a unit a second";
    // Forty more steps would reach about -0.18, so this also checks that the fade stops at 0.
    frames(40);
    EXPECT_DOUBLE_EQ(zombie.dissolve, 0);

    const double score = gm::score();
    zombie.hp = 0;
    frames();
    ASSERT_TRUE(zombie.emitter);
    EXPECT_TRUE(gm::instance_exists(*zombie.emitter));
    const gm::InstanceId emitter = *zombie.emitter;
    // Moving the zombie shows that the emitter follows it and is not made anew in the next frame.
    zombie.x += 3;
    frames();
    EXPECT_EQ(*zombie.emitter, emitter) << "one emitter per death";
    EXPECT_DOUBLE_EQ(gm::instance_find<demo::OParticleEmitter>(emitter)->x, zombie.x);
    // Two frames have run since the health was set to 0, so the count starts there. Dissolving one
    // unit at a unit a second takes 60 frames, give or take the one in which it starts.
    int frame = 2;
    while (gm::instance_exists(id) && frame < 120) {
        frames();
        ++frame;
    }
    EXPECT_FALSE(gm::instance_exists(id));
    EXPECT_NEAR(frame, 60, 1);
    EXPECT_DOUBLE_EQ(gm::score(), score + 1);
    EXPECT_EQ(gm::instance_number(gm::object_index<demo::OGun>()), 1);
    // the variants it was cloned from still serve new zombies
    OZombie& next = make<OZombie>(100, 100);
    EXPECT_NE(next.material, nullptr);
    EXPECT_NE(demo::MatZombieMale()->RenderQueue, nullptr);
    EXPECT_NE(demo::MatZombieFemale()->RenderQueue, nullptr);
}

TEST_F(Zombie, WithoutDropGunItLeavesNothingAndReleasesWhatItOwns) {
    OZombie& zombie = make<OZombie>(320, 220);
    const double score = gm::score();
    // Destroying the zombie directly skips its death, yet the score still rises: the kill is
    // counted on removal. What it owns is released by the time this call returns.
    gm::instance_destroy(zombie.id());
    EXPECT_EQ(gm::instance_number(gm::object_index<demo::OGun>()), 0);
    EXPECT_DOUBLE_EQ(gm::score(), score + 1);
    EXPECT_EQ(zombie.material, nullptr);
    EXPECT_EQ(zombie.animationPlayer, nullptr);
    EXPECT_EQ(zombie.animationStateMachine, nullptr);
}

} // namespace
} // namespace actors_test
