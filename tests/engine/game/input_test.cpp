/*
 * Injects key, button and mouse changes through the platform layer, runs game frames one at a
 * time, and checks what the game's queries and mouse events report. A test puts its question in
 * the static Reader::query; the Reader made in SetUp asks it in three events of a frame and logs
 * the answers to the fixture's trace, where frame() picks them up. Input has to be injected before
 * the frame that should see it. What is held stays held in later frames, so the rows of a table
 * depend on the ones before them.
 */
#include "tests/engine/game/game_fixture.hpp"

#include <functional>

#include "engine/core/error.hpp"
#include "engine/game/input.hpp"
#include "engine/platform/input.hpp"

namespace {

// What one query answered in each event of a frame, "" for none.
struct Reader : gm::Object {
    // Static because the engine creates the instances and a test cannot hand them anything. It
    // must be set before a frame runs with a Reader in the room, since calling an empty
    // std::function throws.
    static inline std::function<std::string()> query;
    void on_step() override { GameTest::log("step " + query()); }
    void on_end_step() override { GameTest::log("end_step " + query()); }
    void on_draw_gui() override { GameTest::log("draw_gui " + query()); }
};

// held / pressed / released of a key or button as three letters.
std::string edges(bool held, bool pressed, bool released) {
    // A letter keeps its place whether set or not, so two results can be joined and still be told
    // apart: "hp----" is one button just pressed and another untouched.
    return std::string(held ? "h" : "-") + (pressed ? "p" : "-") + (released ? "r" : "-");
}

std::string key_edges(int key) {
    return edges(gm::keyboard_check(key), gm::keyboard_check_pressed(key), gm::keyboard_check_released(key));
}
std::string button_edges(int button) {
    return edges(gm::mouse_check_button(button), gm::mouse_check_button_pressed(button),
                 gm::mouse_check_button_released(button));
}

class InputTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        reader = gm::object_add<Reader>("Reader");
        // The game has to be running in a room that has this layer before the Reader can be placed
        // on it.
        gm::game_start(add_room({{"Instances", 0}}));
        gm::instance_create_layer(0, 0, "Instances", reader);
    }
    // Runs a frame and returns what Step read, after checking that End Step
    // and Draw GUI of the same frame read the same.
    std::string frame() {
        // Drops what earlier frames logged, so that the three entries below belong to this frame.
        trace().clear();
        gm::game_frame();
        EXPECT_EQ(trace().size(), 3u);
        // The expectation above does not stop the function, so this guards the indexing below. "?"
        // matches no expected reading, so the caller's comparison fails as well.
        if (trace().size() != 3u)
            return "?";
        // Cuts off the five characters of "step ": "step hp-" gives "hp-".
        const std::string step = trace()[0].substr(5);
        EXPECT_EQ(trace()[1], "end_step " + step);
        EXPECT_EQ(trace()[2], "draw_gui " + step);
        return step;
    }
    gm::ObjectIndex reader = -1;
};

// Each frame: the input injected before it, and what the query reads in it.
struct Step {
    // Called just before the frame. It may make several changes or none, and the frame takes them
    // together.
    std::function<void()> inject;
    std::string expected;
};

struct InputCase {
    const char* label;
    std::function<std::string()> query;
    std::vector<Step> frames;
};

TEST_F(InputTest, EdgesLastOneFrameAndHeldLastsUntilRelease) {
    // These helpers return a closure instead of injecting at once, because the table is built
    // before its frames run. Capturing by value lets the closure outlive the helper's parameters.
    const auto key = [](int k, bool down) { return [=] { gm::platform_inject_key(k, down); }; };
    const auto button = [](int b, bool down) { return [=] { gm::platform_inject_mouse_button(b, down); }; };
    const auto none = [] {};
    const auto tap_key = [](int k) {
        return [=] {
            // Both changes come before the same frame. If the final state alone counted, the tap
            // would be lost; instead the press is reported first and the release is put off to the
            // next frame.
            gm::platform_inject_key(k, true);
            gm::platform_inject_key(k, false);
        };
    };
    // vk_nokey is the inverse of vk_anykey, letter by letter. At rest it reads "hpr"; Escape going
    // down clears h and p but leaves r, as no key went up; while Escape is held p comes back,
    // giving "-pr"; its release gives "hp-". For vk_anykey, letting A go while D is down reads
    // "h-r": held through one key, released through the other.
    const InputCase cases[] = {
        {"a key: pressed on its first frame, held after, released once",
         [] { return key_edges('W'); },
         {{key('W', true), "hp-"}, {none, "h--"}, {none, "h--"}, {key('W', false), "--r"}, {none, "---"}}},
        {"a tap within one frame is held and pressed in it, released in the next",
         [] { return key_edges(gm::vk_space); },
         {{tap_key(gm::vk_space), "hp-"}, {none, "--r"}, {none, "---"}}},
        {"either shift drives vk_shift, which stays down while one side is",
         [] { return key_edges(gm::vk_shift); },
         {{key(gm::vk_lshift, true), "hp-"},
          {key(gm::vk_rshift, true), "h--"},
          {key(gm::vk_lshift, false), "h--"},
          {key(gm::vk_rshift, false), "--r"}}},
        {"vk_anykey answers for every key",
         [] { return key_edges(gm::vk_anykey); },
         {{none, "---"},
          {key('A', true), "hp-"},
          {key('D', true), "hp-"},
          {key('A', false), "h-r"},
          {key('D', false), "--r"}}},
        {"vk_nokey: no key down, none went down, none went up",
         [] { return key_edges(gm::vk_nokey); },
         {{none, "hpr"}, {key(gm::vk_escape, true), "--r"}, {none, "-pr"}, {key(gm::vk_escape, false), "hp-"}}},
        {"a code that names no key is never down",
         [] { return key_edges(300) + key_edges(-5); },
         {{key('E', true), "------"}}},
        {"the left button",
         [] { return button_edges(gm::mb_left); },
         {{button(gm::mb_left, true), "hp-"}, {none, "h--"}, {button(gm::mb_left, false), "--r"}, {none, "---"}}},
        {"the right button does not answer for the left",
         [] { return button_edges(gm::mb_right) + button_edges(gm::mb_left); },
         {{button(gm::mb_right, true), "hp----"}, {button(gm::mb_right, false), "--r---"}}},
        {"mb_any and mb_none",
         [] { return button_edges(gm::mb_any) + button_edges(gm::mb_none); },
         {{none, "---hpr"}, {button(gm::mb_middle, true), "hp---r"}, {button(gm::mb_middle, false), "--rhp-"}}},
        {"an unknown button is never down", [] { return button_edges(9); }, {{button(gm::mb_left, true), "---"}}},
    };
    for (const InputCase& c : cases) {
        SCOPED_TRACE(c.label);
        // Set before the clearing frame below, which already runs the Reader's events.
        Reader::query = c.query;
        // a frame with nothing to take the last case's keys up
        for (int k = 2; k < gm::platform_key_count; ++k)
            if (gm::platform_key_held(k))
                gm::platform_inject_key(k, false);
        for (int b = gm::mb_left; b < gm::platform_mouse_button_count; ++b)
            if (gm::platform_mouse_button_held(b))
                gm::platform_inject_mouse_button(b, false);
        // Uses up the releases just injected, so the case starts with nothing down and no edge
        // pending. The case of codes 300 and -5, for one, ends with E still down. What the Reader
        // logs here is dropped by the clear in frame().
        gm::game_frame();
        for (std::size_t i = 0; i < c.frames.size(); ++i) {
            SCOPED_TRACE("frame " + std::to_string(i));
            c.frames[i].inject();
            EXPECT_EQ(frame(), c.frames[i].expected);
        }
    }
}

TEST_F(InputTest, MousePositionFollowsTheLastMoveOfTheFrame) {
    Reader::query = [] { return std::to_string(int(gm::mouse_x())) + "," + std::to_string(int(gm::mouse_y())); };
    EXPECT_EQ(frame(), "0,0");
    gm::platform_inject_mouse_move(10, 20);
    // Replaces the move before it, so (10, 20) shows up in no reading.
    gm::platform_inject_mouse_move(-4, 300);
    EXPECT_EQ(frame(), "-4,300"); // outside the window is reported as it is
    // Nothing was injected for this frame: the position persists, unlike an edge.
    EXPECT_EQ(frame(), "-4,300");
}

// Logs the global mouse events with the frame they came in.
struct Clicker : gm::Object {
    void on_global_left_pressed() override { GameTest::log("left pressed"); }
    void on_global_left_released() override { GameTest::log("left released"); }
    void on_global_right_pressed() override { GameTest::log("right pressed"); }
    void on_global_right_released() override { GameTest::log("right released"); }
    // Marks where Step falls in the trace, which shows that the mouse events came before it.
    void on_step() override { GameTest::log("step"); }
};

TEST_F(InputTest, GlobalMouseEventsRunBeforeStepInTheFrameOfTheirEdge) {
    const gm::ObjectIndex clicker = gm::object_add<Clicker>("Clicker");
    // Removes the Reader from SetUp, which would add its own lines to the trace and call a query
    // this test does not set.
    gm::instance_destroy(gm::all);
    gm::instance_create_layer(0, 0, "Instances", clicker);
    using Lines = std::vector<std::string>;
    struct Case {
        const char* label;
        std::function<void()> inject;
        Lines expected;
    };
    // Nothing is released between rows. The fourth leaves the right button down, so the fifth goes
    // up, down, up from held: its frame reports one press and one release, and the last release is
    // kept for the sixth row, which does not touch that button.
    const Case cases[] = {
        {"nothing", [] {}, {"step"}},
        {"left down", [] { gm::platform_inject_mouse_button(gm::mb_left, true); }, {"left pressed", "step"}},
        {"left held", [] {}, {"step"}},
        {"left up, right down",
         [] {
             gm::platform_inject_mouse_button(gm::mb_left, false);
             gm::platform_inject_mouse_button(gm::mb_right, true);
         },
         {"left released", "right pressed", "step"}},
        {"right tapped again within the frame",
         [] {
             gm::platform_inject_mouse_button(gm::mb_right, false);
             gm::platform_inject_mouse_button(gm::mb_right, true);
             gm::platform_inject_mouse_button(gm::mb_right, false);
         },
         {"right pressed", "right released", "step"}},
        {"the tap's latched release, and a middle click gives none",
         [] { gm::platform_inject_mouse_button(gm::mb_middle, true); },
         {"right released", "step"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        c.inject();
        trace().clear();
        gm::game_frame();
        EXPECT_EQ(trace(), c.expected);
    }
}

TEST_F(InputTest, CursorShapesReadBackAndUnknownOnesAreRefused) {
    EXPECT_EQ(gm::window_get_cursor(), gm::cr_default);
    for (int shape : {gm::cr_none, gm::cr_handpoint, gm::cr_size_all, gm::cr_default}) {
        gm::window_set_cursor(shape);
        EXPECT_EQ(gm::window_get_cursor(), shape);
    }
    // A shape other than the default, so that a refused call falling back to cr_default would be
    // noticed below.
    gm::window_set_cursor(gm::cr_none);
    for (int bad : {1, -5, -23}) {
        SCOPED_TRACE(bad);
        try {
            gm::window_set_cursor(bad);
            // Reached when the call did not throw. The try block is used in place of EXPECT_THROW
            // because the message is checked too.
            ADD_FAILURE() << "accepted";
        } catch (const gm::Error& e) {
            EXPECT_NE(std::string(e.what()).find("is not a cursor shape"), std::string::npos) << e.what();
        }
        EXPECT_EQ(gm::window_get_cursor(), gm::cr_none);
    }
}

} // namespace
