/*
 * Checks the event listener interface through a small class that takes it in. A listener is stored
 * under an event key or for every event, and a trigger runs the event's own listeners first and
 * the every-event ones after them. The fixture's recorders append a line to one shared list, so
 * each test compares that list to prove both which listeners ran and in what order. Other tests
 * change the listeners while a trigger is running, or take the interface in a second time.
 */
#include "qirno/core/event_listener.hpp"
#include "qirno/core/exception.hpp"

#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <vector>

namespace {

// A library class that takes the interface in, as the animation player does.
class Emitter : public QIRNO_Class, public QIRNO_IEventListenerOf<Emitter> {
public:
    static constexpr const char* ClassName_ = "Emitter";
    static constexpr QIRNO_ClassRecord ClassRecord_{ClassName_, &QIRNO_Class::ClassRecord_};
    // The interface is taken in during construction, so an Emitter accepts listeners at once.
    // Calling implement again later is an error, which a test below relies on.
    Emitter() {
        inherit_(ClassRecord_);
        implement(QIRNO_IEventListener::Interface);
    }
    Emitter& ping() {
        ++pings;
        return *this;
    }
    int pings = 0;
};

// Records every call as "name:data:event".
class EmitterTest : public ::testing::Test {
protected:
    // The name is copied into the listener but the fixture is held by pointer, so a recorder must
    // not be called after its fixture is gone.
    QIRNO_IEventListener::Listener recorder(const std::string& name) {
        return [this, name](const gm::Value& data, const gm::Value& event) {
            calls.push_back(name + ":" + gm::string(data) + ":" + gm::string(event));
        };
    }
    Emitter emitter;
    std::vector<std::string> calls;
};

TEST_F(EmitterTest, OwnListenersRunBeforeEveryEventListeners) {
    // The every-event listener is registered between a1 and a2 on purpose. If the order were plain
    // registration order, "all" would show up in the middle.
    emitter.on_event("A", recorder("a1")).on_event(recorder("all")).on_event("A", recorder("a2"));
    struct Case {
        const char* label;
        gm::Value event;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {"own then all, each in registration order", "A", {"a1:d:A", "a2:d:A", "all:d:A"}},
        {"an event without own listeners", "B", {"all:d:B"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The emitter and its listeners are kept across the cases, so only the record is emptied.
        calls.clear();
        emitter.trigger_event(c.event, "d");
        EXPECT_EQ(calls, c.expected);
    }
}

TEST_F(EmitterTest, TriggerWithoutListenersOrDataDoesNothing) {
    // A trigger with nobody listening still returns the emitter, so a chain can go on from it.
    EXPECT_EQ(&emitter.trigger_event("A"), &emitter);
    EXPECT_FALSE(emitter.has_listeners());
    emitter.on_event("A", recorder("a"));
    emitter.trigger_event("A");
    // When the data argument is left out, the listener receives undefined, which prints as
    // "undefined".
    EXPECT_EQ(calls, (std::vector<std::string>{"a:undefined:A"}));
}

TEST_F(EmitterTest, ListenerRegisteredTwiceRunsTwice) {
    const auto listener = recorder("x");
    // Equal listeners are not merged: two registrations of one listener give two calls for a
    // single trigger.
    emitter.on_event("A", listener).on_event("A", listener).trigger_event("A", 1);
    EXPECT_EQ(calls, (std::vector<std::string>{"x:1:A", "x:1:A"}));
}

TEST_F(EmitterTest, KeysCompareAsEngineMapKeys) {
    emitter.on_event(1, recorder("real"));
    emitter.on_event("1", recorder("text"));
    struct Case {
        const char* label;
        gm::Value event;
        std::vector<std::string> expected;
    };
    // The data is 0 in each case, so the first part of a line tells which list was found. The real
    // 1 and the 64-bit 1 reach the same list, the string has its own, and 1.000001 finds none even
    // though it is very close to 1.
    const std::vector<Case> cases = {
        {"real 1", 1, {"real:0:1"}},
        {"int64 1 is the real's key", std::int64_t{1}, {"real:0:1"}},
        {"string 1 is its own key", "1", {"text:0:1"}},
        {"no tolerance on keys", 1.000001, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        calls.clear();
        emitter.trigger_event(c.event, 0);
        EXPECT_EQ(calls, c.expected);
    }
}

TEST_F(EmitterTest, PassCallsOnlyTheListenersHeldWhenItBegan) {
    // Keeps the second trigger from adding another batch, which would spoil the count at the end.
    bool added = false;
    emitter.on_event("A", [&](const gm::Value&, const gm::Value&) {
        calls.push_back("first");
        if (added)
            return;
        added = true;
        // many appends, so the list's storage moves while this listener runs
        for (int i = 0; i < 16; ++i) emitter.on_event("A", recorder("late"));
        emitter.on_event(recorder("all"));
    });
    emitter.trigger_event("A", 0);
    // the own pass ignores its late listeners; the every-event pass begins
    // after the append, so it sees its new one
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "all:0:A"}));
    calls.clear();
    emitter.trigger_event("A", 0);
    // By now the lists are complete: the first listener, which returns early, the 16 late ones and
    // the single every-event one make 18 calls.
    EXPECT_EQ(calls.size(), 1u + 16u + 1u);
}

TEST_F(EmitterTest, OffEventRemovesOneEventOrAll) {
    emitter.on_event("A", recorder("a")).on_event("B", recorder("b")).on_event(recorder("all"));

    // Removing A's own list leaves the every-event listener in place, so it still hears A. B keeps
    // both of its listeners.
    emitter.off_event("A").trigger_event("A", 0).trigger_event("B", 0);
    EXPECT_EQ(calls, (std::vector<std::string>{"all:0:A", "b:0:B", "all:0:B"}));

    calls.clear();
    // Removing an event that has no listeners is no error and must not disturb the others.
    emitter.off_event("never registered");
    emitter.off_event().trigger_event("B", 0);
    EXPECT_TRUE(calls.empty());
    EXPECT_FALSE(emitter.has_listeners());

    // Clearing everything is not final: the emitter takes new listeners afterwards, and the old
    // ones do not come back.
    emitter.on_event("B", recorder("new")).trigger_event("B", 0);
    EXPECT_EQ(calls, (std::vector<std::string>{"new:0:B"}));
}

TEST_F(EmitterTest, OffEventOnAFreshInstanceChangesNothing) {
    EXPECT_EQ(&emitter.off_event(), &emitter);
    EXPECT_EQ(&emitter.off_event("A"), &emitter);
    EXPECT_FALSE(emitter.has_listeners());
}

TEST_F(EmitterTest, ListenerRemovingListenersDuringTheTriggerBreaksNothing) {
    struct Case {
        const char* label;
        std::function<void(Emitter&)> remove;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        // the own pass finishes with the list it began with; no map is left,
        // so the every-event pass has nothing to call
        {"all listeners", [](Emitter& e) { e.off_event(); }, {"remover", "after:0:A"}},
        {"this event's listeners", [](Emitter& e) { e.off_event("A"); }, {"remover", "after:0:A", "all:0:A"}},
        {"the every-event listeners",
         [](Emitter& e) { e.off_event(QIRNO_IEventListener::AllEventsKey); },
         {"remover", "after:0:A"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Each case removes listeners, so each starts from its own emitter. The remover holds it
        // by reference, which is fine because the trigger ends before the emitter does.
        Emitter local;
        calls.clear();
        local.on_event("A", [&](const gm::Value&, const gm::Value&) {
            calls.push_back("remover");
            c.remove(local);
        });
        // "after" is registered behind the remover, so it would go missing if a removal cut short
        // the pass already under way.
        local.on_event("A", recorder("after")).on_event(recorder("all"));
        local.trigger_event("A", 0);
        EXPECT_EQ(calls, c.expected);
    }
}

TEST_F(EmitterTest, ThrowingListenerEndsTheTrigger) {
    // The exception leaves through trigger_event itself. Neither the later listener of the same
    // event nor the every-event one is reached.
    emitter.on_event("A", [](const gm::Value&, const gm::Value&) { throw QIRNO_Exception("stop"); });
    emitter.on_event("A", recorder("after")).on_event(recorder("all"));
    EXPECT_THROW(emitter.trigger_event("A", 0), QIRNO_Exception);
    EXPECT_TRUE(calls.empty());
}

TEST_F(EmitterTest, DestroyReleasesTheListenersAndIsSafeTwice) {
    emitter.on_event("A", recorder("a"));
    emitter.destroy();
    EXPECT_FALSE(emitter.has_listeners());
    EXPECT_NO_THROW(emitter.destroy());
    // Triggering a destroyed emitter is allowed and calls nothing, since its listeners were
    // released.
    emitter.trigger_event("A", 0);
    EXPECT_TRUE(calls.empty());
}

TEST_F(EmitterTest, SecondImplementThrowsAndKeepsTheListeners) {
    emitter.on_event("A", recorder("a"));
    // Read before the refused call, so that the later comparison shows it left no extra destroy
    // action behind.
    const std::size_t actions = emitter.destroy_action_count();
    try {
        emitter.implement(QIRNO_IEventListener::Interface);
        // FAIL returns from the test, so the checks after the try block run only when the expected
        // exception was caught.
        FAIL() << "second implement did not throw";
    } catch (const QIRNO_Exception& e) {
        EXPECT_EQ(e.Message, "Interface already implemented!");
    }
    EXPECT_EQ(emitter.destroy_action_count(), actions);
    emitter.trigger_event("A", 0);
    EXPECT_EQ(calls.size(), 1u);
}

TEST_F(EmitterTest, CallsChainOnTheTakingClass) {
    // The operands of decltype are not evaluated, so nothing is registered here. The type has to
    // be Emitter& rather than the interface's, or ping could not end the chain below.
    static_assert(std::is_same_v<decltype(emitter.on_event("A", {})), Emitter&>);
    static_assert(std::is_same_v<decltype(emitter.trigger_event("A")), Emitter&>);
    emitter.on_event("A", recorder("a")).trigger_event("A", 0).off_event().ping();
    EXPECT_EQ(emitter.pings, 1);
    EXPECT_TRUE(emitter.implements(QIRNO_IEventListener::Interface));
}

TEST(EventListenerInterface, TakenInByAClassWithoutItThrows) {
    // A bare QIRNO_Class does not derive from the interface, so there is nothing to take in and
    // the call throws.
    QIRNO_Class plain;
    EXPECT_THROW(plain.implement(QIRNO_IEventListener::Interface), QIRNO_Exception);
}

} // namespace
