// State machines: the order of callbacks, invalid states, ownership, timing,
// and the animation state machine's forwarding of events.

#include "animation_fixtures.hpp"

#include "qirno/animation/animation_state_machine.hpp"
#include "qirno/animation/state_machine.hpp"
#include "qirno/core/exception.hpp"

#include "engine/platform/events.hpp"
#include "engine/platform/frame_clock.hpp"
#include "engine/platform/platform_state.hpp"

#include <gtest/gtest.h>

using namespace qirno_test;

namespace {

// A machine with states "a" and "b" whose every callback writes a line.
struct Scripted {
    // The machine is held by a shared pointer because a state refers back to it through a pointer
    // that has to be locked, as the ownership test does with s.a->StateMachine.lock().
    std::shared_ptr<QIRNO_StateMachine> machine = std::make_shared<QIRNO_StateMachine>();
    std::shared_ptr<QIRNO_State> a = std::make_shared<QIRNO_State>("a");
    std::shared_ptr<QIRNO_State> b = std::make_shared<QIRNO_State>("b");
    std::vector<std::string> log;

    // Every callback captures this, so the log lines go to the Scripted that built them. Keep it
    // in place and pass it by reference: in a copied or moved one, the callbacks would still write
    // to the first object's log.
    Scripted() {
        machine->OnEnter = [this](QIRNO_StateMachine&) { log.push_back("machine enter"); };
        machine->OnExit = [this](QIRNO_StateMachine&) { log.push_back("machine exit"); };
        machine->OnPreUpdate = [this](QIRNO_StateMachine&, double dt) { log.push_back("pre " + gm::string(dt)); };
        machine->OnPostUpdate = [this](QIRNO_StateMachine&, double dt) { log.push_back("post " + gm::string(dt)); };
        // The previous state is null on the first change, which the log shows as "none". The new
        // state has been entered by the time this runs, so "enter a" comes before "change from
        // none".
        machine->OnStateChange = [this](QIRNO_StateMachine&, const std::shared_ptr<QIRNO_State>& previous) {
            log.push_back("change from " + (previous ? previous->Name : std::string("none")));
        };
        // One set of callbacks serves both states, since each receives its state as an argument.
        // The states are added a first, then b, and the destruction test depends on that order.
        for (const auto& state : {a, b}) {
            state->OnEnter = [this](QIRNO_State& s) { log.push_back("enter " + s.Name); };
            state->OnUpdate = [this](QIRNO_State& s) { log.push_back("update " + s.Name); };
            // The flag is logged because its value at this moment is part of the contract: the
            // expected lines read "exit a inactive", so IsActive is already false when OnExit
            // runs.
            state->OnExit = [this](QIRNO_State& s) {
                log.push_back("exit " + s.Name + (s.IsActive ? " active" : " inactive"));
            };
            machine->add_state(state);
        }
    }
};

} // namespace

// Each case drives a new Scripted through its steps and compares the whole log, so an extra,
// missing or misplaced callback fails just as a wrong one does.
TEST(StateMachine, CallbacksRunInTheirOrder) {
    struct Case {
        const char* label;
        std::function<void(Scripted&)> steps;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {"update before start does nothing", [](Scripted& s) { s.machine->update(5); }, {}},
        {"start, first change, update",
         [](Scripted& s) {
             // Starting logs only "machine enter", as there is no state yet. The change then gives
             // "enter a" and "change from none", and update(5) wraps the state's update between
             // "pre 5" and "post 5".
             s.machine->start();
             s.machine->change_state(s.a);
             s.machine->update(5);
         },
         {"machine enter", "enter a", "change from none", "pre 5", "update a", "post 5"}},
        {"change to the current state leaves and enters it",
         [](Scripted& s) { s.machine->change_state(s.a).change_state(s.a); },
         {"enter a", "change from none", "exit a inactive", "enter a", "change from a"}},
        {"a pre-update change runs the new state's update",
         [](Scripted& s) {
             // This replaces the logging pre-update callback, so no "pre 1" line is expected. The
             // change happens before the machine picks the state to update, which is why the log
             // holds "update b" and no "update a".
             s.machine->OnPreUpdate = [&s](QIRNO_StateMachine& m, double) { m.change_state(s.b); };
             s.machine->start().change_state(s.a);
             // Drops the three lines from starting and entering a, leaving only what the update
             // itself causes.
             s.log.clear();
             s.machine->update(1);
         },
         {"exit a inactive", "enter b", "change from a", "update b", "post 1"}},
        {"finish keeps the state and stops updates",
         [](Scripted& s) {
             // Finishing logs "machine exit" but no "exit a": the state stays current and active.
             // The update that follows adds no line, and starting again logs "machine enter"
             // without entering a a second time.
             s.machine->start().change_state(s.a).finish();
             s.machine->update(1);
             EXPECT_TRUE(s.a->IsActive);
             EXPECT_EQ(s.machine->State, s.a);
             s.machine->start();
         },
         {"machine enter", "enter a", "change from none", "machine exit", "machine enter"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        Scripted s;
        c.steps(s);
        EXPECT_EQ(s.log, c.expected);
    }
}

// A refused change must leave no trace. State a is current beforehand, so a machine that left the
// old state before checking the new one would show an "exit a" line.
TEST(StateMachine, InvalidStatesAreRefusedBeforeAnythingChanges) {
    Scripted s;
    s.machine->change_state(s.a);
    s.log.clear();
    auto stranger = std::make_shared<QIRNO_State>("stranger");
    // The second machine gives "theirs" an owner, which sets it apart from "stranger", which has
    // none. Both must be refused, so having some owner is not enough.
    auto other = std::make_shared<QIRNO_StateMachine>();
    auto theirs = std::make_shared<QIRNO_State>("theirs");
    other->add_state(theirs);
    struct Case {
        const char* label;
        std::shared_ptr<QIRNO_State> state;
        std::string message;
    };
    // A null state has no name to report, so the message uses "undefined" in its place.
    for (const auto& c : std::vector<Case>{{"never added", stranger, "Invalid state \"stranger\"!"},
                                           {"another machine's", theirs, "Invalid state \"theirs\"!"},
                                           {"none", nullptr, "Invalid state \"undefined\"!"}}) {
        SCOPED_TRACE(c.label);
        try {
            s.machine->change_state(c.state);
            // Reached only when the call returns normally. EXPECT_THROW would check the type
            // alone, and the message matters here as well.
            ADD_FAILURE() << "no exception";
        } catch (const QIRNO_Exception& e) {
            EXPECT_EQ(e.Message, c.message);
        }
        EXPECT_EQ(s.machine->State, s.a);
        EXPECT_TRUE(s.log.empty());
    }
}

// Covers both ways of adding a state twice, to another machine and to its own, and then the
// destruction of the states along with their machine.
TEST(StateMachine, AStateBelongsToOneMachineAndIsDestroyedOnce) {
    Scripted s;
    auto other = std::make_shared<QIRNO_StateMachine>();
    try {
        other->add_state(s.a);
        ADD_FAILURE() << "no exception";
    } catch (const QIRNO_Exception& e) {
        EXPECT_EQ(e.Message, "State \"a\" already belongs to a state machine!");
    }
    // Adding a state again to the machine that already owns it is refused too, not quietly
    // ignored. The size of 2 below shows that no duplicate entry was made.
    EXPECT_THROW(s.machine->add_state(s.a), QIRNO_Exception);
    EXPECT_EQ(s.a->StateMachine.lock(), s.machine);
    EXPECT_EQ(s.machine->states().size(), 2u);

    std::vector<std::string> destroyed;
    for (const auto& state : s.machine->states()) {
        // The cast down from QIRNO_Class is valid because the action is registered on a
        // QIRNO_State and receives that same object.
        state->add_destroy_action(
            [&destroyed](QIRNO_Class& c) { destroyed.push_back(static_cast<QIRNO_State&>(c).Name); });
    }
    // Destroying the machine destroys its states in the reverse of the order they were added, b
    // before a, and each name appears once. The list of states is empty afterwards.
    s.machine->destroy();
    EXPECT_EQ(destroyed, (std::vector<std::string>{"b", "a"}));
    EXPECT_TRUE(s.machine->states().empty());
}

TEST(StateMachine, DurationCountsFromTheLatestEntering) {
    gm::detail::platform_reset();
    // Each pump now moves the clock by 500,000 microseconds, or 500 ms, so the durations below are
    // exact. The clock is shared by the whole process, hence the reset at both ends of the test.
    gm::platform_set_fixed_step_us(500000);
    gm::platform_pump_events(); // 500 ms
    gm::platform_pump_events(); // 1000 ms
    Scripted s;
    EXPECT_EQ(s.a->get_duration(), 1000) << "never entered: since the clock's start";
    gm::platform_pump_events();
    s.machine->change_state(s.a); // at 1500 ms
    // Four more pumps take the clock from 1500 ms to 3500 ms, so the duration is 3500 - 1500 =
    // 2000.
    for (int i = 0; i < 4; ++i) gm::platform_pump_events();
    EXPECT_EQ(s.a->active_since(), 1500);
    EXPECT_EQ(s.a->get_duration(), 2000);
    gm::detail::platform_reset();
}

// The punch ends and its handler switches to walking, all inside the update loop. The log then
// shows which state heard which event.
TEST(AnimationStateMachine, EventsReachOnlyTheCurrentState) {
    auto model = arm_model();
    auto walk = make_animation(*model, QIRNO_FRAMES_PARENT, 6, 30);
    walk->add_event(0, "Footstep");
    auto punch = make_animation(*model, QIRNO_FRAMES_PARENT, 4, 30);
    auto player = std::make_shared<QIRNO_AnimationPlayer>(model);
    auto machine = std::make_shared<QIRNO_AnimationStateMachine>(player);
    auto walking = std::make_shared<QIRNO_AnimationState>("walk", walk, true);
    // The loop argument is left out here and Loop is expected to be false. That lets the punch
    // reach its end event, while walking is told to loop.
    auto punching = std::make_shared<QIRNO_AnimationState>("punch", punch);
    machine->add_state(walking).add_state(punching);
    EXPECT_TRUE(punching->is_instance<QIRNO_State>());
    EXPECT_FALSE(punching->Loop);

    std::vector<std::string> log;
    // Without an event name the listener hears every event forwarded to walking, so one that
    // arrived during the punch would show up in the log.
    walking->on_event(
        [&log](const gm::Value&, const gm::Value& event) { log.push_back("walk: " + event.as_string()); });
    punching->on_event(QIRNO_AnimationPlayer::EventEnd, [&](const gm::Value& data, const gm::Value&) {
        log.push_back("punch ended");
        EXPECT_EQ(qirno_animation_from_event_data(data), punch);
        // The state is changed from inside an event handler. The change event for the walk
        // animation comes after this, so it reaches walking and not punching.
        machine->change_state(walking);
    });

    machine->update(1e4); // no state yet: only the player moves
    machine->change_state(punching);
    // Twenty steps of 1e6/60 add up to about 333,333, long enough for the punch to end and for the
    // walk to start and give its footstep.
    for (int i = 0; i < 20; ++i) machine->update(1e6 / 60);
    EXPECT_EQ(log, (std::vector<std::string>{"punch ended", "walk: qirno_ev_animation_change", "walk: Footstep"}));
    EXPECT_EQ(player->Animation, walk);
}

TEST(AnimationStateMachine, ADestroyedMachineForwardsNothing) {
    auto model = arm_model();
    auto walk = make_animation(*model, QIRNO_FRAMES_PARENT, 6, 30);
    auto player = std::make_shared<QIRNO_AnimationPlayer>(model);
    // The counter lives outside the inner block so that it can still be checked once the machine
    // and its state have been released.
    int heard = 0;
    {
        auto machine = std::make_shared<QIRNO_AnimationStateMachine>(player);
        auto state = std::make_shared<QIRNO_AnimationState>("walk", walk, true);
        state->on_event([&heard](const gm::Value&, const gm::Value&) { ++heard; });
        machine->add_state(state).change_state(state);
        machine->update(1e4);
        EXPECT_EQ(heard, 1) << "the change of animation";
        // The player outlives the machine and keeps giving events. After destroy() the count must
        // stay at 1 even though a new animation starts.
        machine->destroy();
        player->play(make_animation(*model, QIRNO_FRAMES_PARENT, 2, 30)); // a change it must not hear
        EXPECT_EQ(heard, 1);
    }
    // the machine itself is gone now, its listener still on the player
    player->play(make_animation(*model, QIRNO_FRAMES_PARENT, 2, 30));
    player->update(1e5);
    EXPECT_EQ(heard, 1);
}

// A null animation is allowed in a state: the update does not throw and the player still has no
// animation. A null player is not allowed, and the constructor throws.
TEST(AnimationStateMachine, AStateWithoutAnimationLeavesAnIdlePlayerAlone) {
    auto model = arm_model();
    auto player = std::make_shared<QIRNO_AnimationPlayer>(model);
    auto machine = std::make_shared<QIRNO_AnimationStateMachine>(player);
    auto empty = std::make_shared<QIRNO_AnimationState>("empty", nullptr);
    machine->add_state(empty).change_state(empty);
    EXPECT_NO_THROW(machine->update(1e4));
    EXPECT_EQ(player->Animation, nullptr);
    EXPECT_THROW(QIRNO_AnimationStateMachine(nullptr), QIRNO_Exception);
}
