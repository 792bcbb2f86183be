// The character base: damage, the hit flash, the body's heading, falling out
// of the world, the shared model and the clean-up.
#include "actors_fixture.hpp"

#include "demo/actors/character.hpp"
#include "demo/shared/game_globals.hpp"

namespace actors_test {
namespace {

using demo::OCharacter;

// Checks the character by setting a few public members, running either one direct on_end_step or
// whole frames, and reading the members back. The tables reuse one room, so each case destroys its
// character before the next is made. The direct calls keep input and other events out of the
// result, while the fading and loading tests go through the fixture's frames and load_everything.
class Character : public ActorsTest {};

TEST_F(Character, DamageHasNoFloorAndFlashes) {
    struct Case {
        const char* label;
        double damage, hp;
    } cases[] = {{"a hit of 30", 30, 70}, {"a hit of 150 goes below 0", 150, -50}, {"no damage still flashes", 0, 100}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        OCharacter& character = make<OCharacter>(320, 320);
        character.ReceiveDamage(c.damage);
        EXPECT_DOUBLE_EQ(character.hp, c.hp);
        EXPECT_DOUBLE_EQ(character.hurt, 1.0);
        // The hp row for 150 damage ends at 100 - 150 = -50, so a character can be far below zero
        // and code that looks for the dead must not compare with 0 exactly.
        gm::instance_destroy(character.id());
    }
}

TEST_F(Character, HurtFadesInHalfASecondOfGameTimeAndNotWhilePaused) {
    OCharacter& character = make<OCharacter>(320, 320);
    character.ReceiveDamage(1);
    frames(1);
    // The flash fades by twice the frame's length in seconds: one frame of 16667 microseconds
    // takes off 0.033334.
    EXPECT_NEAR(character.hurt, 1.0 - 16667e-6 * 2, 1e-12);
    frames(29);
    // Thirty frames would take off 1.00002 in all, so the exact zero shows that the fade is
    // clamped and does not go negative.
    EXPECT_DOUBLE_EQ(character.hurt, 0.0);

    character.hurt = 1;
    demo::global().gameSpeed = 0;
    frames(5);
    EXPECT_DOUBLE_EQ(character.hurt, 1.0);
}

TEST_F(Character, BodyTurnsTheShortWayByAFifth) {
    // The step is a fifth of the signed shortest difference. From 10 to 350 that is -20, not 340,
    // which gives -4 and a body at 6. From 350 to 10 it is +20, which gives 354.
    struct Case {
        const char* label;
        double direction, body, after;
    } cases[] = {
        {"350 from 10 turns back by 4", 350, 10, 6},
        {"10 from 350 turns on by 4, unwrapped", 10, 350, 354},
        {"90 from 0 turns by 18", 90, 0, 18},
        {"facing already stays", 45, 45, 45},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        OCharacter& character = make<OCharacter>(320, 320);
        character.direction = c.direction;
        character.directionBody = c.body;
        character.on_end_step();
        EXPECT_NEAR(character.directionBody, c.after, 1e-9);
        gm::instance_destroy(character.id());
    }
}

TEST_F(Character, BodyMatrixPlacesTheScaledModelAtTheCharacter) {
    OCharacter& character = make<OCharacter>(320, 300);
    // Heading and body start equal, so the turn in the same step adds nothing and the matrix holds
    // exactly 90.
    character.direction = character.directionBody = 90;
    character.on_end_step();
    EXPECT_EQ(character.matrixBody, gm::matrix_build(320, 300, ground, 0, 0, 90, 10, 10, 10));
}

TEST_F(Character, FallingOutBelowMinus200Kills) {
    struct Case {
        const char* label;
        double z;
        bool dead;
    } cases[] = {{"at -200 exactly it lives", -200, false}, {"at -200.001 it dies", -200.001, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // outside the terrain nothing lifts it; no gravity while paused
        OCharacter& character = make<OCharacter>(-100, -100);
        demo::global().gameSpeed = 0;
        character.z = c.z;
        character.on_end_step();
        // The limit is strict, and crossing it sets hp to 0 outright instead of subtracting
        // damage.
        EXPECT_EQ(character.hp, c.dead ? 0.0 : 100.0);
        gm::instance_destroy(character.id());
    }
}

TEST_F(Character, SharesOneModelFrozenByTheFirstLoad) {
    OCharacter& first = make<OCharacter>(100, 100);
    OCharacter& second = make<OCharacter>(200, 100);
    EXPECT_EQ(first.modCharacter, second.modCharacter);
    EXPECT_FALSE(first.modCharacter->IsLoaded);
    load_everything();
    EXPECT_TRUE(first.modCharacter->IsLoaded);
    // The model is stored under its full data path, and peek has to return the very pointer both
    // characters hold.
    EXPECT_EQ(manager->peek(gm::data_file(OCharacter::model_path)), first.modCharacter);
}

TEST_F(Character, CleanUpDropsThePlayerAndTheMachine) {
    OCharacter& character = make<OCharacter>(320, 320);
    gm::instance_destroy(character.id());
    // No frame runs between the destroy and these reads, so the clean-up has to happen inside
    // instance_destroy. The model pointer stays set because other characters share that model.
    EXPECT_EQ(character.animationPlayer, nullptr);
    EXPECT_EQ(character.animationStateMachine, nullptr);
    EXPECT_NE(character.modCharacter, nullptr);
}

} // namespace
} // namespace actors_test
