// The player's animation rules: one update of its machine from a state with
// the members a case sets, and the pick-up carried through to its end.
#include "actors_fixture.hpp"

#include "demo/actors/gun.hpp"
#include "demo/actors/player.hpp"

namespace actors_test {
namespace {

using demo::OPlayer;

// Tests which animation state follows which, at two levels. The table enters a state, sets the
// members the rules read and updates the machine once by itself, so no Step can alter those
// members first. The other tests load the animations and mostly run whole frames, which lets
// animation events and endings carry a pick-up to its close.
class PlayerStates : public ActorsTest {};

TEST_F(PlayerStates, OneUpdateFromEachState) {
    constexpr double run = 1.75, walk = 0.225;
    // An update makes at most one transition, so a standing player in Run goes to Walk and needs
    // another update to reach Idle. Speeds count from the threshold itself, 1.75 and 0.225,
    // whereas a height of exactly 5 is not yet a jump. In the air at 9 while aiming, Aim gives
    // Jump and Jump gives Aim, so the two alternate from update to update.
    struct Case {
        const char* label;
        const char* from;
        double speed = 0;
        double height = 0; // above the ground
        bool aiming = false;
        bool target = false;
        double x = 320;
        const char* to;
    } cases[] = {
        {"idle at exactly the running speed runs", "Idle", run, 0, false, false, 320, "Run"},
        {"idle at exactly the walking speed walks", "Idle", walk, 0, false, false, 320, "Walk"},
        {"idle below walking stays", "Idle", 0.2, 0, false, false, 320, "Idle"},
        {"walk below walking stops", "Walk", 0.2, 0, false, false, 320, "Idle"},
        {"walk at running speed runs", "Walk", run, 0, false, false, 320, "Run"},
        {"run just below running walks", "Run", 1.7, 0, false, false, 320, "Walk"},
        {"run never stops at once", "Run", 0, 0, false, false, 320, "Walk"},
        {"5 above the ground is not yet a jump", "Idle", 0, 5, false, false, 320, "Idle"},
        {"more than 5 above the ground jumps", "Idle", 0, 5.1, false, false, 320, "Jump"},
        {"below -1 is a jump", "Idle", 0, -12, false, false, 320, "Jump"},
        {"off the terrain is a jump at any height", "Walk", walk, 0, false, false, -5, "Jump"},
        {"a jump lands on the ground", "Jump", 0, 0, false, false, 320, "Idle"},
        {"a jump above the ground goes on", "Jump", 0, 1, false, false, 320, "Jump"},
        {"a target starts the pick-up", "Idle", 0, 0, false, true, 320, "InteractGround"},
        {"a target is taken in the air once jumping", "Jump", 0, 9, false, true, 320, "InteractGround"},
        {"aiming starts aiming", "Run", run, 0, true, false, 320, "Aim"},
        {"aiming keeps a shot", "Shoot", 0, 0, true, false, 320, "Shoot"},
        {"aim ends without aiming", "Aim", 0, 0, false, false, 320, "Idle"},
        {"airborne while aiming jumps", "Aim", 0, 9, true, false, 320, "Jump"},
        {"and jumping while aiming aims again", "Jump", 0, 9, true, false, 320, "Aim"},
    };
    OPlayer& player = make<OPlayer>(320, 320);
    const auto state_of = [&](const std::string& name) {
        for (const auto& state : player.animationStateMachine->states())
            if (state->Name == name)
                return state;
        // An unknown name gives a null state, so a case's from must match a state's Name exactly.
        return std::shared_ptr<QIRNO_State>();
    };
    // One item serves all cases: a single update starts the pick-up but does not reach the
    // hand-over that would use the item up.
    const gm::InstanceId item = make<demo::OItem>(330, 320).id();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // All members the rules read are written again for each case, so nothing carries over and
        // the rows can be reordered.
        player.animationStateMachine->change_state(state_of(c.from));
        player.x = c.x;
        player.z = ground + c.height;
        player.speedCurrent = c.speed;
        player.aiming = c.aiming;
        player.pickupTarget = c.target ? std::optional<gm::InstanceId>(item) : std::nullopt;
        // One nominal frame, in microseconds.
        player.animationStateMachine->update(16667);
        EXPECT_EQ(state_name(*player.animationStateMachine), c.to);
    }
}

TEST_F(PlayerStates, PickUpFacesTheItemHandsItOverOnceAndReturnsToIdle) {
    OPlayer& player = make<OPlayer>(320, 320);
    demo::OGun& gun = make<demo::OGun>(340, 320);
    // The rounds and the id are copied now because the gun is gone once it has been handed over.
    const double rounds = gun.ammo;
    const gm::InstanceId gunId = gun.id();
    player.ammo = 2;
    load_everything();
    unpause();
    player.direction = 90;
    player.pickupTarget = gunId;
    std::vector<std::string> trace;
    for (int i = 0; i < 200; ++i) {
        frames();
        const std::string state = state_name(*player.animationStateMachine);
        // Only changes of state are kept, so 200 frames shrink to two entries. A pick-up that
        // started twice would add more.
        if (trace.empty() || trace.back() != state)
            trace.push_back(state);
    }
    EXPECT_EQ(trace, (std::vector<std::string>{"InteractGround", "Idle"}));
    EXPECT_DOUBLE_EQ(player.direction, 0.0) << "turned to the item while farther than 5";
    // The gun's rounds are added to the 2 already carried; a second hand-over would count them
    // twice.
    EXPECT_DOUBLE_EQ(player.ammo, 2 + rounds);
    EXPECT_FALSE(gm::instance_exists(gunId));
    EXPECT_FALSE(player.pickupTarget);
}

TEST_F(PlayerStates, ATargetGoneBeforeThePickUpIsNotTaken) {
    OPlayer& player = make<OPlayer>(320, 320);
    const gm::InstanceId gunId = make<demo::OGun>(325, 320).id();
    load_everything();
    unpause();
    player.pickupTarget = gunId;
    // Ten frames start the pick-up but end before the hand-over, so the gun disappears in the
    // middle of the animation. The animation still plays out, and the stale target is cleared
    // without adding ammunition.
    frames(10);
    gm::instance_destroy(gunId);
    frames(120);
    EXPECT_EQ(state_name(*player.animationStateMachine), "Idle");
    EXPECT_DOUBLE_EQ(player.ammo, 0.0);
    EXPECT_FALSE(player.pickupTarget);
}

TEST_F(PlayerStates, PunchEventsComeFromTheAnimationLengths) {
    OPlayer& player = make<OPlayer>(320, 320);
    // The events depend on each animation's Duration, which is known once it has loaded.
    load_everything();
    for (const auto& punch : {player.animPunchLeft, player.animPunchRight}) {
        std::vector<std::pair<double, std::string>> events;
        for (const QIRNO_AnimationEvent& e : punch->events()) events.emplace_back(e.Frame, e.Name);
        // The chain point is a quarter of the way in: a Duration of 32 would put it at frame 8.
        // The list is compared whole, so an extra or repeated event fails as well.
        EXPECT_EQ(events, (std::vector<std::pair<double, std::string>>{
                              {3, "Footstep"}, {gm::round(punch->Duration / 4), "ChainPunch"}}));
    }
    // a second player finds the events in place and adds none
    make<OPlayer>(100, 100);
    load_everything();
    // Adding the events again for the second player would double these counts to 4 and 2, and
    // footsteps and pick-ups would then fire twice.
    EXPECT_EQ(player.animWalk->events().size(), 2u);
    EXPECT_EQ(player.animInteractGround->events().size(), 1u);
}

} // namespace
} // namespace actors_test
