// The player's Step: the pause and mouse look, movement relative to the
// camera, friction, the ground gate of the actions, and death.
#include "actors_fixture.hpp"

#include "demo/actors/player.hpp"
#include "demo/shared/game_globals.hpp"
#include "demo/shared/rooms.hpp"

namespace actors_test {
namespace {

using demo::OPlayer;

// Runs the player's Step through real frames with keys and buttons held down, then reads the
// speed, heading, pause state or room. The set-up loads the animations but leaves the game paused,
// so a test that needs motion calls unpause first, and those about the pause rely on its absence.
// Tables share one player and stop it between cases, since leftover speed or position would leak
// into the next result.
class PlayerControl : public ActorsTest {
protected:
    OPlayer& player() { return *gm::first<OPlayer>(); }
    void SetUp() override {
        ActorsTest::SetUp();
        make<OPlayer>(320, 320);
        load_everything();
    }
};

TEST_F(PlayerControl, StartsPausedAndTheFirstClickOnlyUnpauses) {
    frames();
    EXPECT_DOUBLE_EQ(demo::global().gameSpeed, 0.0);
    EXPECT_EQ(gm::window_get_cursor(), gm::cr_default);
    unpause();
    EXPECT_DOUBLE_EQ(demo::global().gameSpeed, 1.0);
    EXPECT_TRUE(player().camera->MouseLook);
    EXPECT_EQ(gm::window_get_cursor(), gm::cr_none);
    EXPECT_EQ(state_name(*player().animationStateMachine), "Idle") << "the unpausing click threw no punch";
    tap_button(gm::mb_left);
    EXPECT_EQ(state_name(*player().animationStateMachine), "PunchRight");
}

TEST_F(PlayerControl, EscapePausesAndAClickWinsOverIt) {
    unpause();
    tap_key(gm::vk_escape);
    EXPECT_DOUBLE_EQ(demo::global().gameSpeed, 0.0);
    // both in one step while paused: mouse look comes on, Escape is not read
    key(gm::vk_escape, true);
    button(gm::mb_left, true);
    frames();
    EXPECT_DOUBLE_EQ(demo::global().gameSpeed, 1.0);
    key(gm::vk_escape, false);
    // Escape with the button still held: off in that step, on again in the next
    tap_key(gm::vk_escape);
    EXPECT_DOUBLE_EQ(demo::global().gameSpeed, 0.0);
    // The button has not been pressed anew. Being held is enough to resume, so a pause lasts just
    // one step while it is down.
    frames();
    EXPECT_DOUBLE_EQ(demo::global().gameSpeed, 1.0);
    button(gm::mb_left, false);
}

TEST_F(PlayerControl, KeysMoveRelativeToTheCamera) {
    // Offsets turn counter-clockwise from the camera's heading: with the camera at 30, A gives 120
    // and D gives 300. Two keys give the diagonal between them at the same 1.75, so running
    // diagonally is no faster.
    struct Case {
        const char* label;
        std::vector<int> keys;
        double offset;
        double speed;
    } cases[] = {
        {"W", {'W'}, 0, 1.75},
        {"W and A", {'W', 'A'}, 45, 1.75},
        {"A", {'A'}, 90, 1.75},
        {"S and A", {'S', 'A'}, 135, 1.75},
        {"S", {'S'}, 180, 1.75},
        {"S and D", {'S', 'D'}, 225, 1.75},
        {"D", {'D'}, 270, 1.75},
        {"W and D", {'W', 'D'}, 315, 1.75},
        {"Shift walks", {'W', gm::vk_shift}, 0, 0.225},
    };
    unpause();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        OPlayer& p = player();
        // A heading other than 0 makes a direction that ignores the camera fail.
        p.camera->Direction = 30;
        p.aiming = true;
        for (int k : c.keys) key(k, true);
        frames();
        for (int k : c.keys) key(k, false);
        EXPECT_NEAR(p.direction, 30 + c.offset, 1e-9);
        // The exact value shows that friction is left out in a step that has movement input.
        EXPECT_DOUBLE_EQ(p.speedCurrent, c.speed);
        EXPECT_FALSE(p.aiming) << "moving ends aiming";
        p.speedCurrent = 0;
        frames(3);
    }
}

TEST_F(PlayerControl, OppositeKeysCancelAndTheSpeedDecays) {
    unpause();
    OPlayer& p = player();
    p.direction = 12;
    p.speedCurrent = 1;
    key('W', true);
    key('S', true);
    frames();
    key('W', false);
    key('S', false);
    // W and S together count as no input: the heading stays and friction applies, taking 1 to 0.9.
    EXPECT_DOUBLE_EQ(p.direction, 12);
    EXPECT_NEAR(p.speedCurrent, 0.9, 1e-5);
}

TEST_F(PlayerControl, FrictionFollowsTheFrameLengthAndNeverReverses) {
    // Friction is linear in the frame's length, 1 - 0.1 per nominal frame: two frames at once keep
    // 0.8, not 0.9 * 0.9 = 0.81. Twenty would give a factor of -1 and send the player backwards at
    // 1.5, so the factor stops at 0.
    struct Case {
        const char* label;
        std::int64_t step_us;
        double after;
    } cases[] = {
        {"a nominal frame keeps 0.9", 16667, 0.9 * 1.5},
        {"a frame of two keeps 0.8", 33334, 0.8 * 1.5},
        {"a frame of twenty stops it", 20 * 16667, 0},
    };
    unpause();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        OPlayer& p = player();
        p.speedCurrent = 1.5;
        set_step(c.step_us);
        frames();
        EXPECT_NEAR(p.speedCurrent, c.after, 1e-4);
        EXPECT_GE(p.speedCurrent, 0.0);
        // The nominal length has to return before the settling frames, which would otherwise run
        // at this case's length.
        set_step(16667);
        p.speedCurrent = 0;
        p.x = p.y = 320;
        frames(2);
    }
}

TEST_F(PlayerControl, NothingMovesWhilePaused) {
    OPlayer& p = player();
    p.speedCurrent = 1;
    key('W', true);
    frames(3);
    key('W', false);
    EXPECT_DOUBLE_EQ(p.speedCurrent, 1.0);
    EXPECT_DOUBLE_EQ(p.x, 320);
}

TEST_F(PlayerControl, OffTheTerrainOnlyFrictionActs) {
    unpause();
    OPlayer& p = player();
    // Here W is held but has no effect. The heading of 180 leads further away, so the player
    // cannot slide back onto the terrain during the frame.
    p.x = -20;
    p.speedCurrent = 1;
    p.direction = 180;
    key('W', true);
    frames();
    key('W', false);
    EXPECT_DOUBLE_EQ(p.direction, 180);
    EXPECT_NEAR(p.speedCurrent, 0.9, 1e-5);
}

TEST_F(PlayerControl, JumpsOnlyFromNearTheGround) {
    unpause();
    OPlayer& p = player();
    tap_key(gm::vk_space);
    EXPECT_GT(p.z, ground) << "left the ground";
    // high up a second press does nothing; movement still steers
    frames(6);
    // The next frame may change this by gravity's 0.1 alone; a second jump would replace it with
    // an upward speed. The 1.75 below shows that steering is not tied to the ground.
    const double zspeed = p.zspeed;
    key(gm::vk_space, true);
    key('D', true);
    frames();
    key(gm::vk_space, false);
    key('D', false);
    EXPECT_NEAR(p.zspeed, zspeed - 0.1, 1e-9);
    EXPECT_DOUBLE_EQ(p.speedCurrent, 1.75);
}

TEST_F(PlayerControl, CameraStaysAboveTheGround) {
    unpause();
    OPlayer& p = player();
    // Such a steep angle would carry the camera under the terrain. The frames let it move there,
    // and the check demands that it is held at least 1 above the ground.
    p.camera->DirectionUp = -80;
    for (int i = 0; i < 10; ++i) frames();
    EXPECT_GE(p.camera->Position.Z, ground + 1 - 1e-9);
}

TEST_F(PlayerControl, DeathGoesToTheGameOverRoomEvenWhilePaused) {
    // Rooms are known by number, so copies of this description are added until the number of the
    // game-over room exists. Without it the death would have no room to go to.
    gm::RoomDescription over;
    over.name = "rm_over";
    over.layers = {{"Instances", 0}};
    while (gm::room_exists(demo::room_game_over) == false) gm::room_add(over);
    const int room = gm::room_current();
    player().hp = 0;
    frames();
    EXPECT_NE(gm::room_current(), room);
    EXPECT_EQ(gm::room_current(), demo::room_game_over);
}

} // namespace
} // namespace actors_test
