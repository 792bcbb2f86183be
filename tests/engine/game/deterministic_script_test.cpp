/*
 * Checks the text form of an input script and its replay. Most tests hand text straight to the
 * parser and compare the lines it gives, or the start of the error it throws; the file test goes
 * through the loader and its size limit. The replay test gives a parsed script to the player and
 * runs five frames, each injected, then pumped, then read back through the platform's key and
 * mouse queries. It shuts the engine down before and after, because that input state is global.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/error.hpp"
#include "engine/engine_shutdown.hpp"
#include "engine/game/deterministic_script.hpp"
#include "engine/platform/events.hpp"
#include "engine/platform/input.hpp"
#include "engine/platform/keys.hpp"
#include "support/temp_dir.hpp"

namespace {

TEST(DeterministicScript, ReadsKeysButtonsAndTheMouse) {
    // Six lines of text give four script lines: the comment and the blank line drop out, while
    // leading spaces, runs of spaces, a trailing comment, a carriage return and a missing last
    // newline change nothing.
    const gm::InputScript script = gm::input_script_parse("# a comment line\n"
                                                          "\n"
                                                          "0 - - 160,120\n"
                                                          "  3  d,Shift,left  left,side2 -   # trailing\n"
                                                          "7 f12,7,200 - -0.5,1e2\r\n"
                                                          "9 - - -",
                                                          "walk.txt");
    ASSERT_EQ(script.lines.size(), 4u);
    const auto& l = script.lines;
    EXPECT_EQ(l[0].frame, 0);
    EXPECT_TRUE(l[0].keys.empty());
    EXPECT_EQ(l[0].mouse, (std::pair{160.0, 120.0}));
    EXPECT_EQ(l[1].frame, 3);
    // sorted codes, so the player's changes come in one order
    EXPECT_EQ(l[1].keys, (std::vector<int>{gm::vk_shift, gm::vk_left, 'D'}));
    EXPECT_EQ(l[1].buttons, (std::vector<int>{gm::mb_left, gm::mb_side2}));
    EXPECT_FALSE(l[1].mouse.has_value());
    // A lone digit names the digit key, so "7" gives '7' (55) and not code 7, while "200" is taken
    // as a code.
    EXPECT_EQ(l[2].keys, (std::vector<int>{'7', gm::vk_f1 + 11, 200}));
    EXPECT_EQ(l[2].mouse, (std::pair{-0.5, 100.0}));
    EXPECT_EQ(l[3].frame, 9);
    EXPECT_TRUE(gm::input_script_parse("", "empty").lines.empty());
}

TEST(DeterministicScript, RefusesABadLineNamingIt) {
    struct Case {
        const char* label;
        std::string text;
        std::string message; // the message's start
    };
    const std::string head = "input script s.txt, line ";
    const Case cases[] = {
        {"too few fields", "0 - -", head + "1: expected 4 fields"},
        {"too many fields", "0 - - - x", head + "1: expected 4 fields"},
        {"a frame that is no number", "# c\nzero - - -", head + "2: the frame \"zero\""},
        {"a negative frame", "-1 - - -", head + "1: the frame \"-1\""},
        {"frames that go back", "4 - - -\n4 A - -", head + "2: frame 4 does not come after frame 4"},
        {"an unknown key", "0 A,jump - -", head + "1: \"jump\" is not a key"},
        {"a key code out of range", "0 256 - -", head + "1: \"256\" is not a key"},
        {"an empty key", "0 A,,B - -", head + "1: \"\" is not a key"},
        {"a key held twice", "0 a,A - -", head + "1: \"A\" is held twice"},
        {"an unknown button", "0 - wheel -", head + "1: \"wheel\" is not a mouse button"},
        {"a mouse of one number", "0 - - 5", head + "1: the mouse \"5\""},
        {"a mouse that is not finite", "0 - - inf,2", head + "1: the mouse \"inf,2\""},
        {"a mouse with junk", "0 - - 1,2px", head + "1: the mouse \"1,2px\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        try {
            gm::input_script_parse(c.text, "s.txt");
            ADD_FAILURE() << "accepted";
        } catch (const gm::Error& e) {
            // Compares the start alone, so the wording after it may change; a mismatch prints the
            // whole message.
            EXPECT_EQ(std::string(e.what()).substr(0, c.message.size()), c.message) << e.what();
        }
    }
    EXPECT_THROW(gm::input_script_load("/nonexistent/script.txt"), gm::Error);
}

// A script file is read up to the cap of the engine's text files: one
// byte more is refused by its size before anything is read.
TEST(DeterministicScript, AFilePastTheCapIsRefusedBeforeItIsRead) {
    qirno_test::TempDir dir;
    const std::string line = "0 - - 1,2\n";
    // The first line takes 10 bytes and the last newline 1, so 4194304 - 11 = 4194293 hashes fill
    // the file to exactly the cap. They form a comment, which leaves one script line.
    const std::string at_cap = line + std::string(gm::input_script_bytes_max - line.size() - 1, '#') + "\n";
    const std::string fits = dir.write("fits.txt", at_cap);
    ASSERT_EQ(gm::input_script_load(fits).lines.size(), 1u);

    // sparse: no disk is spent on it
    const std::string past = dir.write("past.txt", line);
    std::filesystem::resize_file(past, gm::input_script_bytes_max + 1);
    try {
        gm::input_script_load(past);
        ADD_FAILURE() << "accepted";
    } catch (const gm::Error& e) {
        // Both numbers are written out, so a change of the cap must change this text too.
        EXPECT_NE(std::string(e.what()).find("input script " + past + " holds 4194305 bytes, more than the 4194304"),
                  std::string::npos)
            << e.what();
    }
}

TEST(DeterministicScript, PlaysThroughThePlatformInput) {
    gm::engine_shutdown();
    // A script line gives the whole held state: frame 3 releases A and the left button by not
    // listing them. A mouse of "-" keeps the last place, here 10,20.
    gm::detail::InputScriptPlayer player(
        gm::input_script_parse("1 A,B left 10,20\n3 B right -\n4 - - 30,40\n", "play"));
    struct Frame {
        bool a_held, a_pressed, a_released, b_held, left_held, right_pressed;
        double mouse_x, mouse_y;
    };
    const Frame expected[] = {
        {false, false, false, false, false, false, 0, 0},  // frame 0: nothing yet
        {true, true, false, true, true, false, 10, 20},    // frame 1
        {true, false, false, true, true, false, 10, 20},   // frame 2 keeps frame 1's
        {false, false, true, true, false, true, 10, 20},   // frame 3: A up, left up, right down
        {false, false, false, false, false, false, 30, 40} // frame 4: all up
    };
    for (std::int64_t frame = 0; frame < 5; ++frame) {
        SCOPED_TRACE("frame " + std::to_string(frame));
        // Injecting comes before the pump, which turns the input into the held, pressed and
        // released state read below; the other way round, a change would show a frame late.
        player.inject_frame(frame);
        gm::platform_pump_events();
        const Frame& f = expected[frame];
        EXPECT_EQ(gm::platform_key_held('A'), f.a_held);
        EXPECT_EQ(gm::platform_key_pressed('A'), f.a_pressed);
        EXPECT_EQ(gm::platform_key_released('A'), f.a_released);
        EXPECT_EQ(gm::platform_key_held('B'), f.b_held);
        EXPECT_EQ(gm::platform_mouse_button_held(gm::mb_left), f.left_held);
        EXPECT_EQ(gm::platform_mouse_button_pressed(gm::mb_right), f.right_pressed);
        EXPECT_EQ(gm::platform_mouse_x(), f.mouse_x);
        EXPECT_EQ(gm::platform_mouse_y(), f.mouse_y);
    }
    gm::engine_shutdown();
}

} // namespace
