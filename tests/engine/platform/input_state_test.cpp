/*
 * Drives keyboard, mouse, resize and quit state through injected events, without opening a window.
 * An injection only queues an event; the pump applies the queue and works out what was held,
 * pressed and released in that frame, which the queries then report until the next pump. Setting
 * the mouse position directly is the exception and acts at once. Bad values throw when they are
 * injected and leave the queue as it was, while queries with unknown codes answer false. The
 * fixture resets the shared state around each test.
 */
#include "engine/core/error.hpp"
#include "engine/platform/events.hpp"
#include "engine/platform/input.hpp"
#include "engine/platform/input_events.hpp"
#include "engine/platform/platform_state.hpp"
#include "engine/platform/window.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace {

// The three answers for one key or button after a pump. They are not exclusive: a key let go and
// pressed again within a frame has all three set.
struct Held {
    bool held;
    bool pressed;
    bool released;
};

bool operator==(const Held& a, const Held& b) {
    return a.held == b.held && a.pressed == b.pressed && a.released == b.released;
}

// GoogleTest uses this to print both sides of a failed comparison; without it the values would
// show as raw bytes.
std::ostream& operator<<(std::ostream& out, const Held& h) {
    return out << "{held " << h.held << ", pressed " << h.pressed << ", released " << h.released << "}";
}

// Gathers the three separate queries into one value, so a check compares the whole state and a
// wrong flag cannot slip by unnoticed.
Held key(int code) {
    return {gm::platform_key_held(code), gm::platform_key_pressed(code), gm::platform_key_released(code)};
}

Held button(int code) {
    return {gm::platform_mouse_button_held(code), gm::platform_mouse_button_pressed(code),
            gm::platform_mouse_button_released(code)};
}

class PlatformInputTest : public ::testing::Test {
protected:
    void SetUp() override { gm::detail::platform_reset(); }
    void TearDown() override { gm::detail::platform_reset(); }
};

// One frame: the key changes injected before its pump, and the key's state
// after it.
struct Frame {
    // In the order injected, true for down and false for up. Empty means a frame with no event for
    // the key.
    std::vector<bool> downs;
    Held after;
};

TEST_F(PlatformInputTest, KeyStateFollowsInjectedEventsFrameByFrame) {
    struct Case {
        const char* label;
        std::vector<Frame> frames;
    };
    // Each frame lists its injected changes and then held, pressed and released. A tap shows the
    // latch: down and up in frame 0 give {true, true, false}, so a game that polls once per frame
    // still sees the key held, and the release is reported in frame 1. If the key goes down a
    // third time within the frame, that pending release is dropped and frame 1 reads simply held.
    // If a new press comes in frame 1 instead, the late release and the press are both reported
    // there.
    const std::vector<Case> cases = {
        {"press, hold, release, idle",
         {{{true}, {true, true, false}},
          {{}, {true, false, false}},
          {{false}, {false, false, true}},
          {{}, {false, false, false}}}},
        {"a tap within one frame is held for it and released in the next",
         {{{true, false}, {true, true, false}}, {{}, {false, false, true}}, {{}, {false, false, false}}}},
        {"a tap latched, then a press in the next frame",
         {{{true, false}, {true, true, false}}, {{true}, {true, true, true}}, {{}, {true, false, false}}}},
        {"down, up and down again within one frame is one press",
         {{{true, false, true}, {true, true, false}}, {{}, {true, false, false}}}},
        {"release and press again in one frame",
         {{{true}, {true, true, false}}, {{false, true}, {true, true, true}}, {{}, {true, false, false}}}},
        {"a second down while held is no new press", {{{true}, {true, true, false}}, {{true}, {true, false, false}}}},
        {"an up while not held is no release", {{{false}, {false, false, false}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The cases share one key, so each must start with it up. Several of them end with it
        // held.
        gm::detail::platform_reset();
        for (std::size_t f = 0; f < c.frames.size(); ++f) {
            SCOPED_TRACE("frame " + std::to_string(f));
            for (bool down : c.frames[f].downs) gm::platform_inject_key('W', down);
            gm::platform_pump_events();
            EXPECT_EQ(key('W'), c.frames[f].after);
        }
    }
}

// The pump is where queued events take effect, and a change to one key leaves the flags of the
// others alone. In the second pump the left arrow gets no event: it stays held but is no longer
// newly pressed.
TEST_F(PlatformInputTest, EventsWaitForThePumpAndKeysAreIndependent) {
    gm::platform_inject_key('A', true);
    gm::platform_inject_key(gm::vk_left, true);
    EXPECT_EQ(key('A'), (Held{false, false, false})); // nothing before the pump
    gm::platform_pump_events();
    EXPECT_EQ(key('A'), (Held{true, true, false}));
    EXPECT_EQ(key(gm::vk_left), (Held{true, true, false}));
    EXPECT_EQ(key('B'), (Held{false, false, false}));

    gm::platform_inject_key('A', false);
    gm::platform_inject_key(gm::vk_space, true);
    gm::platform_pump_events();
    EXPECT_EQ(key('A'), (Held{false, false, true}));
    EXPECT_EQ(key(gm::vk_left), (Held{true, false, false}));
    EXPECT_EQ(key(gm::vk_space), (Held{true, true, false}));
}

// The plain modifier code is never injected here; its state follows from its two sides. It is
// pressed when the first side goes down and released when the last one comes up.
TEST_F(PlatformInputTest, TwoSidedModifierStaysHeldWhileEitherSideIs) {
    struct Case {
        const char* label;
        int left;
        int right;
        int both;
    };
    const std::vector<Case> cases = {
        {"shift", gm::vk_lshift, gm::vk_rshift, gm::vk_shift},
        {"control", gm::vk_lcontrol, gm::vk_rcontrol, gm::vk_control},
        {"alt", gm::vk_lalt, gm::vk_ralt, gm::vk_alt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        gm::detail::platform_reset();
        gm::platform_inject_key(c.left, true);
        gm::platform_pump_events();
        EXPECT_EQ(key(c.both), (Held{true, true, false}));
        // The right side goes down before the left comes up, so at every point in the queue one
        // side is down. The shared code therefore reports neither a release nor a second press.
        gm::platform_inject_key(c.right, true);
        gm::platform_inject_key(c.left, false);
        gm::platform_pump_events();
        EXPECT_EQ(key(c.left), (Held{false, false, true}));
        EXPECT_EQ(key(c.both), (Held{true, false, false})); // the right side still holds it
        gm::platform_inject_key(c.right, false);
        gm::platform_pump_events();
        EXPECT_EQ(key(c.both), (Held{false, false, true}));
    }
}

// Buttons latch as keys do, the wheel flags last for one pump, and the position keeps its last
// value until something moves it.
TEST_F(PlatformInputTest, MouseButtonsWheelAndPosition) {
    gm::platform_inject_mouse_button(gm::mb_left, true);
    gm::platform_inject_mouse_button(gm::mb_right, true);
    gm::platform_inject_mouse_button(gm::mb_right, false);
    gm::platform_inject_mouse_wheel(2);
    gm::platform_inject_mouse_move(10, 20);
    gm::platform_inject_mouse_move(-3.5, 40); // the last move wins, outside the window too
    // The queued moves do not show yet, so the position is still the zero left by the reset.
    EXPECT_EQ(gm::platform_mouse_x(), 0.0);
    gm::platform_pump_events();
    EXPECT_EQ(button(gm::mb_left), (Held{true, true, false}));
    EXPECT_EQ(button(gm::mb_right), (Held{true, true, false})); // a click within the frame latches
    EXPECT_EQ(button(gm::mb_middle), (Held{false, false, false}));
    EXPECT_TRUE(gm::platform_mouse_wheel_up());
    EXPECT_FALSE(gm::platform_mouse_wheel_down());
    EXPECT_EQ(gm::platform_mouse_x(), -3.5);
    EXPECT_EQ(gm::platform_mouse_y(), 40.0);

    gm::platform_inject_mouse_wheel(-1);
    gm::platform_inject_mouse_button(gm::mb_left, false);
    gm::platform_pump_events();
    EXPECT_EQ(button(gm::mb_left), (Held{false, false, true}));
    // Nothing was injected for the right button in this frame. Its release comes from the click of
    // the frame before, held back until now.
    EXPECT_EQ(button(gm::mb_right), (Held{false, false, true}));
    EXPECT_FALSE(gm::platform_mouse_wheel_up());
    EXPECT_TRUE(gm::platform_mouse_wheel_down());
    EXPECT_EQ(gm::platform_mouse_x(), -3.5); // kept with no move

    // An empty pump, to show that the wheel flag clears by itself.
    gm::platform_pump_events();
    EXPECT_FALSE(gm::platform_mouse_wheel_down());

    // set at once, without a pump
    gm::platform_window_mouse_set(7, 8);
    EXPECT_EQ(gm::platform_mouse_x(), 7.0);
    EXPECT_EQ(gm::platform_mouse_y(), 8.0);
}

// Positions past every display rest at the limit, whichever way they come
// in; the ones within it stay as they are.
TEST_F(PlatformInputTest, MousePositionsFarOutsideTheWindowAreHeldToTheLimit) {
    const double limit = gm::detail::mouse_position_limit;
    const double most = std::numeric_limits<double>::max();
    // Each case gives the position asked for and the one expected. The axes are limited separately
    // and keep their sign: limit + 0.5 becomes limit, and -limit - 1 becomes -limit. The last case
    // must come through unchanged, which rules out clamping to the window.
    const struct {
        const char* label;
        double x, y;
        double held_x, held_y;
    } cases[] = {
        {"the largest reals", most, -most, limit, -limit},
        {"1e308 either way", -1e308, 1e308, -limit, limit},
        {"just past the limit", limit + 0.5, -limit - 1, limit, -limit},
        {"on the limit", limit, -limit, limit, -limit},
        {"outside the window, within it", -3.5, 5000, -3.5, 5000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        gm::platform_inject_mouse_move(c.x, c.y);
        gm::platform_pump_events();
        EXPECT_EQ(gm::platform_mouse_x(), c.held_x);
        EXPECT_EQ(gm::platform_mouse_y(), c.held_y);
        // Moves the pointer away from where the injected move left it. Otherwise the checks after
        // the direct set would pass even if that call did nothing.
        gm::platform_window_mouse_set(0, 0);
        gm::platform_window_mouse_set(c.x, c.y);
        EXPECT_EQ(gm::platform_mouse_x(), c.held_x);
        EXPECT_EQ(gm::platform_mouse_y(), c.held_y);
    }
}

TEST_F(PlatformInputTest, QuitStaysRequestedAndResizeFlagsOneFrame) {
    using Kind = gm::detail::InputEvent::Kind;
    // The resize and quit events are pushed straight onto the shared queue. For a resize, the last
    // two fields carry the new width and height, so 300 and 200 become the state's size at the
    // pump.
    auto& state = gm::detail::platform_state();
    state.injected.push_back({Kind::resize, 0, 300, 200});
    state.injected.push_back({Kind::quit});
    gm::platform_pump_events();
    EXPECT_TRUE(gm::platform_quit_requested());
    EXPECT_TRUE(gm::platform_window_resized());
    EXPECT_EQ(state.width, 300);
    EXPECT_EQ(state.height, 200);

    // Resizing to 300x200 again raises no flag, because the flag marks a change of size and not
    // the arrival of an event. The quit request, unlike the flag, is still set from the first
    // pump.
    state.injected.push_back({Kind::resize, 0, 300, 200}); // the size it has: no change
    gm::platform_pump_events();
    EXPECT_TRUE(gm::platform_quit_requested());
    EXPECT_FALSE(gm::platform_window_resized());
}

// One key is held and one is only queued when the reset comes. The pump afterwards shows that the
// queued press was dropped and not merely delayed, and that forgetting the held key is not
// reported as a release.
TEST_F(PlatformInputTest, ResetForgetsHeldInputAndQueuedEvents) {
    gm::platform_inject_key('Q', true);
    gm::platform_pump_events();
    gm::platform_inject_key('E', true);
    gm::platform_window_mouse_set(5, 5);
    gm::detail::platform_reset();
    gm::platform_pump_events();
    EXPECT_EQ(key('Q'), (Held{false, false, false}));
    EXPECT_EQ(key('E'), (Held{false, false, false}));
    EXPECT_EQ(gm::platform_mouse_x(), 0.0);
}

// The special codes for no key and any key are valid in the header but name no single key, so they
// are refused like codes outside the table. The same holds for the two special button codes. For a
// position, one bad coordinate is enough to refuse the whole move.
TEST_F(PlatformInputTest, BadInjectionsNameTheValueAndQueueNothing) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* label;
        std::function<void()> call;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"no key", [] { gm::platform_inject_key(gm::vk_nokey, true); }, "key code 0 is not a key"},
        {"any key", [] { gm::platform_inject_key(gm::vk_anykey, true); }, "key code 1 is not a key"},
        {"key past the table", [] { gm::platform_inject_key(256, false); }, "key code 256 is not a key"},
        {"negative key", [] { gm::platform_inject_key(-1, true); }, "key code -1 is not a key"},
        {"no button", [] { gm::platform_inject_mouse_button(gm::mb_none, true); }, "button 0 is not a mouse button"},
        {"any button", [] { gm::platform_inject_mouse_button(gm::mb_any, true); }, "button -1 is not a mouse button"},
        {"button past the table", [] { gm::platform_inject_mouse_button(6, true); }, "button 6 is not a mouse button"},
        {"NaN move", [nan] { gm::platform_inject_mouse_move(nan, 0); }, "is not finite"},
        {"infinite move", [inf] { gm::platform_inject_mouse_move(0, -inf); }, "is not finite"},
        {"infinite set", [inf] { gm::platform_window_mouse_set(inf, 0); }, "is not finite"},
        {"still wheel", [] { gm::platform_inject_mouse_wheel(0); }, "0 steps"},
    };
    // There is no reset between cases, so the single queue check after the loop covers them
    // together: an event left behind by one of them would still be there.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        try {
            c.call();
            ADD_FAILURE() << "no error";
        } catch (const gm::Error& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
    EXPECT_TRUE(gm::detail::platform_state().injected.empty());
    // The direct set would have acted at once, so the position is checked as well as the queue.
    EXPECT_EQ(gm::platform_mouse_x(), 0.0);
}

// Queries are lenient where injections throw, so a game may ask about any number without a check
// of its own. The values sit on both sides of each table's ends, such as 256 just past the last
// key and 6 just past the last button, plus one far outside.
TEST_F(PlatformInputTest, QueriesOutsideTheTablesAnswerFalse) {
    for (int code : {-1, 0, 1, 256, 100000}) {
        SCOPED_TRACE("key " + std::to_string(code));
        EXPECT_EQ(key(code), (Held{false, false, false}));
    }
    for (int code : {-1, 0, 6, 100000}) {
        SCOPED_TRACE("button " + std::to_string(code));
        EXPECT_EQ(button(code), (Held{false, false, false}));
    }
}

} // namespace
