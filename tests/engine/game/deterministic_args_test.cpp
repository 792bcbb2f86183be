/*
 * Checks how command-line options become the configuration of a deterministic run. Both helpers
 * declare the options on a CommandLine, read the arguments and convert the values; parse_for()
 * also passes a DeterministicProgram, whose defaults, room names and switch rule then apply. An
 * empty configuration means the mode was not asked for, while a bad value is thrown as a
 * CommandLineError whose text the tests check. Parsing also touches the disk, as it makes the
 * output folder, so the tests work in temporary folders.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/game/deterministic_args.hpp"
#include "engine/game/deterministic_script.hpp"
#include "support/temp_dir.hpp"

namespace {

std::optional<gm::DeterministicConfig> parse(const std::vector<std::string>& args) {
    gm::CommandLine line("game", "", "A game.");
    gm::deterministic_options(line);
    std::string answer;
    const auto values = line.read(args, answer);
    // Two kinds of empty are kept apart: values has to be present for all arguments used here, and
    // its absence is reported with the text in answer. The returned configuration may well be
    // empty, as for no arguments at all.
    EXPECT_TRUE(values.has_value()) << answer;
    return gm::deterministic_config_from(*values);
}

// A game of three rooms whose own run is larger than the engine's.
gm::DeterministicProgram three_rooms(const std::string& out) {
    gm::DeterministicProgram program;
    // These differ from the engine's own defaults, such as its 60 frames, so a test can tell whose
    // default it got.
    program.defaults.frames = 90;
    program.defaults.width = 1280;
    program.defaults.height = 720;
    program.defaults.output_dir = out;
    // Text for the help alone: the parsed capture list stays empty when the option is left out.
    program.capture_default = "5 and the last";
    // A room's position in this list is its index on the command line, so RmGameOver is 2.
    program.rooms = {"RmStart", "RmDemo", "RmGameOver"};
    // Put in front of the options' descriptions in the help.
    program.applies = "headless: ";
    return program;
}

std::optional<gm::DeterministicConfig> parse_for(const gm::DeterministicProgram& program,
                                                 const std::vector<std::string>& args) {
    // A new CommandLine for each call, so options declared for one program do not carry over to
    // the next.
    gm::CommandLine line("game", "", "A game.");
    gm::deterministic_options_for(line, program);
    std::string answer;
    const auto values = line.read(args, answer);
    EXPECT_TRUE(values.has_value()) << answer;
    return gm::deterministic_config_from(*values, program);
}

TEST(DeterministicArgs, TheSwitchAndItsOptions) {
    const qirno_test::TempDir dir;
    const std::string script = dir.write("in.txt", "0 - - -\n");
    // Without the switch the result is empty and not an error, so an ordinary start of the game
    // passes through.
    EXPECT_FALSE(parse({}).has_value());
    // Mixes "--name=value" with "--name value" and puts an option before the switch, so neither
    // form nor order may matter. The seed is the largest that fits in 32 bits.
    const auto config = parse({"--frames=300", "--deterministic", "--seed", "4294967295", "--step-us=20000", "--room=2",
                               "--input=" + script, "--capture=0,299,10", "--out", dir.file("shots"), "--size=640x360",
                               "--sound-log=" + dir.file("sounds.txt")});
    ASSERT_TRUE(config.has_value());
    EXPECT_EQ(config->frames, 300);
    EXPECT_EQ(config->seed, 4294967295u);
    EXPECT_EQ(config->step_us, 20000);
    EXPECT_EQ(config->room, 2);
    EXPECT_EQ(config->input_script, script);
    // Kept in the order given, not sorted. 299 is the last frame of a run of 300.
    EXPECT_EQ(config->capture, (std::vector<std::int64_t>{0, 299, 10}));
    // the folder is made before any work, so that a bad one is heard of first
    EXPECT_EQ(config->output_dir, dir.file("shots"));
    EXPECT_TRUE(std::filesystem::is_directory(dir.file("shots")));
    EXPECT_EQ(config->width, 640);
    EXPECT_EQ(config->height, 360);
    EXPECT_EQ(config->sound_log, dir.file("sounds.txt"));
    // the defaults
    const auto plain = parse({"--deterministic"});
    ASSERT_TRUE(plain.has_value());
    EXPECT_EQ(plain->frames, 60);
    EXPECT_EQ(plain->step_us, 16667);
    EXPECT_TRUE(plain->capture.empty());
    EXPECT_EQ(plain->output_dir, std::filesystem::current_path().string());
}

TEST(DeterministicArgs, ABadOptionIsRefusedQuotedWhole) {
    struct Case {
        const char* label;
        std::vector<std::string> args;
        // A piece of the message that has to appear. It is the quoted option at the least, and
        // more where the reason is checked too.
        const char* names;
    };
    // A step is judged together with the frame count, since their product has to fit in a signed
    // 64-bit clock: 4611686018427387904 * 2 is 2^63, one too many. Sizes are bounded by their
    // pixel count: 4096 * 2049 is 8392704, just over the 8388608 of the 4096x2048 that passes
    // further down.
    const Case cases[] = {
        {"no frames", {"--deterministic", "--frames=0"}, "\"--frames=0\""},
        {"frames without a value", {"--deterministic", "--frames="}, "\"--frames=\""},
        {"a seed past 32 bits", {"--deterministic", "--seed=4294967296"}, "\"--seed=4294967296\""},
        {"a negative step", {"--deterministic", "--step-us=-5"}, "\"--step-us=-5\""},
        {"the largest step over the default frames",
         {"--deterministic", "--step-us=9223372036854775807"},
         "\"--step-us=9223372036854775807\" is too long a step for 60 frames"},
        {"a step just past what the frames allow",
         {"--deterministic", "--frames=2", "--step-us=4611686018427387904"},
         "\"--step-us=4611686018427387904\" is too long a step for 2 frames"},
        {"junk after a number", {"--deterministic", "--room=1a"}, "\"--room=1a\""},
        {"an empty capture entry", {"--deterministic", "--capture=1,,2"}, "\"--capture=1,,2\""},
        {"a capture past the run",
         {"--deterministic", "--frames=10", "--capture=3,10"},
         "\"--capture=3,10\" names frame 10, past the last of 10 frames"},
        {"a size without x", {"--deterministic", "--size=640"}, "\"--size=640\""},
        {"a size of 0", {"--deterministic", "--size=0x0"}, "\"--size=0x0\""},
        {"a size past the bound", {"--deterministic", "--size=16384x16384"}, "\"--size=16384x16384\" has 268435456"},
        {"a size just past the bound", {"--deterministic", "--size=4096x2049"}, "\"--size=4096x2049\""},
        {"no input path", {"--deterministic", "--input="}, "\"--input=\" is not a file"},
        {"an input that is not there", {"--deterministic", "--input=/nonexistent/in.txt"}, "\"--input=/nonexistent"},
        {"an output that cannot be made", {"--deterministic", "--out=/proc/shots"}, "\"--out=/proc/shots\""},
        {"a sound log in no folder", {"--deterministic", "--sound-log=/nonexistent/s.txt"}, "\"--sound-log="},
        {"an option without the switch", {"--frames=10"}, "--frames needs --deterministic"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Caught by hand rather than with EXPECT_THROW because the message is examined. Reaching
        // ADD_FAILURE means that the bad option was taken.
        try {
            parse(c.args);
            ADD_FAILURE() << "accepted";
        } catch (const gm::CommandLineError& e) {
            EXPECT_NE(std::string(e.what()).find(c.names), std::string::npos) << e.what();
        }
    }
    // a script past the cap is refused by its size, naming the option
    qirno_test::TempDir dir;
    const std::string script = dir.write("script.txt", "0 - - 1,2\n");
    // The first line is a valid script and the file is then stretched to one byte over the cap, so
    // the size is what gets it refused.
    std::filesystem::resize_file(script, gm::input_script_bytes_max + 1);
    try {
        parse({"--deterministic", "--input=" + script});
        ADD_FAILURE() << "accepted";
    } catch (const gm::CommandLineError& e) {
        EXPECT_NE(std::string(e.what()).find("\"--input=" + script + "\" is refused: input script"), std::string::npos)
            << e.what();
    }
    // the bounds themselves pass
    EXPECT_EQ(parse({"--deterministic", "--size=4096x2048"})->height, 2048);
    // 4611686018427387903 * 2 is 9223372036854775806, which still fits. With a single frame the
    // step may be the full 64-bit maximum.
    EXPECT_EQ(parse({"--deterministic", "--frames=2", "--step-us=4611686018427387903"})->step_us, 4611686018427387903);
    EXPECT_EQ(parse({"--deterministic", "--frames=1", "--step-us=9223372036854775807"})->step_us, 9223372036854775807);
}

// The help shows the program's own run, and an option left out leaves it.
TEST(DeterministicArgs, AProgramsOwnRunIsWhatItsHelpShowsAndWhatItGets) {
    const qirno_test::TempDir dir;
    const gm::DeterministicProgram program = three_rooms(dir.file("frames"));
    gm::CommandLine line("game", "", "A game.");
    gm::deterministic_options_for(line, program);
    // Asked for before anything is parsed: the help is built from the declared options and the
    // program's defaults alone.
    const std::string help = line.usage();
    // The literals are wrapped in std::string so that the list has one element type; the last
    // entry is already one through the concatenation.
    for (const std::string& text :
         {std::string("headless: frames to run (90)"),
          std::string("headless: the room to start in: 0 RmStart, 1 RmDemo or 2 RmGameOver (0)"),
          std::string("headless: frames to write as PNG (5 and the last)"),
          std::string("headless: the window and application surface (1280x720)"),
          "headless: where the frames go, made if missing (" + dir.file("frames") + ")"}) {
        SCOPED_TRACE(text);
        EXPECT_NE(help.find(text), std::string::npos) << help;
    }

    const auto plain = parse_for(program, {"--deterministic"});
    ASSERT_TRUE(plain.has_value());
    EXPECT_EQ(plain->frames, 90);
    EXPECT_EQ(plain->width, 1280);
    EXPECT_EQ(plain->height, 720);
    EXPECT_EQ(plain->room, 0);
    EXPECT_EQ(plain->output_dir, dir.file("frames"));
    // A default output folder is made just like one given with --out.
    EXPECT_TRUE(std::filesystem::is_directory(dir.file("frames")));
    EXPECT_TRUE(plain->capture.empty()) << "the program fills in its own";
    EXPECT_EQ(parse_for(program, {"--deterministic", "--room=2"})->room, 2);
}

TEST(DeterministicArgs, ARoomTheProgramDoesNotHaveIsRefusedWithTheRoomsItHas) {
    const qirno_test::TempDir dir;
    const gm::DeterministicProgram program = three_rooms(dir.file("frames"));
    // 3 is one past the last index, 2147483648 does not fit a signed 32-bit int, and a room's name
    // is not taken in place of its index. All of them have to give the same message.
    for (const char* room : {"3", "-1", "RmDemo", "2147483648"}) {
        SCOPED_TRACE(room);
        try {
            parse_for(program, {"--deterministic", std::string("--room=") + room});
            ADD_FAILURE() << "accepted";
        } catch (const gm::CommandLineError& e) {
            EXPECT_EQ(std::string(e.what()), std::string("\"--room=") + room +
                                                 "\" is not one of the rooms: 0 RmStart, 1 RmDemo or 2 RmGameOver");
        }
    }
    // The room has to be checked before the output folder is made, so that a refused command
    // leaves nothing behind.
    EXPECT_FALSE(std::filesystem::exists(dir.file("frames"))) << "refused before any work";
}

// A program without a display runs the mode anyway, and its options need no
// switch there; elsewhere they still do.
TEST(DeterministicArgs, AProgramThatRunsTheModeWithoutTheSwitchTakesItsOptionsWithoutIt) {
    const qirno_test::TempDir dir;
    gm::DeterministicProgram program = three_rooms(dir.file("frames"));
    program.without_switch = true;
    // No arguments at all give a full configuration here, filled from the program's defaults.
    const auto bare = parse_for(program, {});
    ASSERT_TRUE(bare.has_value());
    EXPECT_EQ(bare->frames, 90);
    EXPECT_EQ(parse_for(program, {"--frames=6"})->frames, 6);

    // The same program with the flag turned back: no arguments now mean no run, and an option on
    // its own is an error again.
    program.without_switch = false;
    EXPECT_FALSE(parse_for(program, {}).has_value());
    try {
        parse_for(program, {"--frames=6"});
        ADD_FAILURE() << "accepted";
    } catch (const gm::CommandLineError& e) {
        EXPECT_STREQ(e.what(), "--frames needs --deterministic");
    }
}

} // namespace
