/*
 * Checks the command line reader and the helpers that turn option values into numbers, picture
 * sizes and paths. Most tests go through read(), which parses the arguments with a newly built
 * sample_line and folds parsed values, help or version text, or a refusal into one Outcome, so
 * tables can compare plain fields. The value readers are called directly: a bad value has to throw
 * gm::CommandLineError with the argument quoted, a good one comes back parsed. Path cases use a
 * temporary folder, and /proc for places where nothing can be created.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/command_line.hpp"
#include "support/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;

// The line most tests read with: two switches, two options that take a value and at most one
// operand. The defaults in brackets are help text only; an option that is not given reads as no
// value, not as 60. The help test searches for these words, so change both together.
gm::CommandLine sample_line() {
    gm::CommandLine line("tool", "[OUT.png]", "Draws a picture.");
    line.flag("deterministic", "a switch (off)")
        .flag("mirror", "another switch (off)")
        .option("frames", "N", "frames to run (60)")
        .option("out", "DIR", "where the frames go (.)")
        .operands(1)
        .note("--size takes at most 64 pixels.");
    return line;
}

// What reading gave, as one line of text to compare: the answer (help,
// version), the values and operands, or the refusal.
struct Outcome {
    // Holds the help or version text; empty after an ordinary line.
    std::string answer;
    std::vector<std::string> operands;
    // Optional, to tell an option left out from one given an empty value, as in --frames=.
    std::optional<std::string> frames;
    bool deterministic = false;
    // Kept apart from the value, since --mirror=0 is given and yet off.
    bool mirror_given = false;
    bool mirror = false;
    // Empty means that the line was accepted.
    std::string refusal;
};

Outcome read(const std::vector<std::string>& arguments) {
    Outcome outcome;
    try {
        // The answer is filled in through the second argument. The result can be empty, so it is
        // tested before use, and the other fields then keep their defaults.
        const auto values = sample_line().read(arguments, outcome.answer);
        if (values) {
            outcome.operands = values->operands();
            outcome.frames = values->value("frames");
            outcome.deterministic = values->on("deterministic");
            outcome.mirror_given = values->has("mirror");
            outcome.mirror = values->on("mirror");
        }
    } catch (const gm::CommandLineError& e) {
        outcome.refusal = e.what();
    }
    return outcome;
}

TEST(CommandLine, ReadsOptionsAsGnuToolsDo) {
    struct Case {
        const char* label;
        std::vector<std::string> arguments;
        std::optional<std::string> frames;
        std::vector<std::string> operands;
        bool deterministic;
    };
    // An option without = takes the next argument whatever it looks like, so in "--frames --out"
    // the text --out becomes the value of frames. "--" itself is not kept as an operand, and what
    // follows it is not read as an option.
    const std::vector<Case> cases = {
        {"nothing", {}, std::nullopt, {}, false},
        {"the joined form", {"--frames=60"}, "60", {}, false},
        {"the separate form", {"--frames", "60"}, "60", {}, false},
        {"a separate value that looks like an option", {"--frames", "--out"}, "--out", {}, false},
        {"the last one wins", {"--frames=1", "--frames=2"}, "2", {}, false},
        {"an empty joined value is a value", {"--frames="}, "", {}, false},
        {"a switch and an operand", {"--deterministic", "x.png"}, std::nullopt, {"x.png"}, true},
        {"an operand before the options", {"x.png", "--frames=3"}, "3", {"x.png"}, false},
        {"-- ends the options", {"--", "--frames=3"}, std::nullopt, {"--frames=3"}, false},
        {"a lone dash is an operand", {"-"}, std::nullopt, {"-"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const Outcome got = read(c.arguments);
        EXPECT_EQ(got.refusal, "");
        EXPECT_EQ(got.answer, "");
        EXPECT_EQ(got.frames, c.frames);
        EXPECT_EQ(got.operands, c.operands);
        EXPECT_EQ(got.deterministic, c.deterministic);
    }
}

// One rule for every switch of every program: on alone or with =1, off with
// =0, and never the next argument.
TEST(CommandLine, ASwitchIsOnAloneOrWith1OffWith0AndNeverTakesTheNextArgument) {
    struct Case {
        const char* label;
        std::vector<std::string> arguments;
        bool given;
        bool on;
        std::vector<std::string> operands;
    };
    // In "--mirror 0" the 0 stays an operand and the switch is on; only the joined =0 turns it
    // off. The last row gives another switch, to show that mirror is then neither given nor on.
    const std::vector<Case> cases = {
        {"alone, before an operand", {"--mirror", "out.png"}, true, true, {"out.png"}},
        {"alone, before a number", {"--mirror", "0"}, true, true, {"0"}},
        {"set on", {"--mirror=1"}, true, true, {}},
        {"set off", {"--mirror=0"}, true, false, {}},
        {"the last one wins, alone", {"--mirror=0", "--mirror"}, true, true, {}},
        {"the last one wins, off", {"--mirror", "--mirror=0"}, true, false, {}},
        {"not given", {"--deterministic"}, false, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const Outcome got = read(c.arguments);
        EXPECT_EQ(got.refusal, "");
        EXPECT_EQ(got.mirror_given, c.given);
        EXPECT_EQ(got.mirror, c.on);
        EXPECT_EQ(got.operands, c.operands);
    }
    // The same rule on the second switch, which the table above leaves out.
    EXPECT_TRUE(read({"--deterministic=1"}).deterministic);
    EXPECT_FALSE(read({"--deterministic=0"}).deterministic);
    for (const char* name : {"--deterministic[=0|1]", "--mirror[=0|1]"})
        EXPECT_NE(sample_line().usage().find(name), std::string::npos) << name << " in\n" << sample_line().usage();
    // The value is matched as text, not as a number: 01 and 1.0 are refused although they equal 1.
    // The empty value is refused too, whereas --frames= accepts one.
    for (const std::string value : {"", "yes", "2", "01", "-1", "1.0"}) {
        SCOPED_TRACE(value);
        EXPECT_EQ(read({"--mirror=" + value}).refusal,
                  "\"--mirror=" + value + "\" is not 0 or 1: the switch --mirror is on alone or with =1, off with =0");
    }
}

TEST(CommandLine, HelpAndVersionAnswerAndStop) {
    const std::string usage = sample_line().usage();
    // every option with its value and its default, the two of the reader's
    // own, and the note
    for (const char* part :
         {"usage: tool [options] [--] [OUT.png]", "Draws a picture.", "--deterministic", "a switch (off)", "--frames=N",
          "frames to run (60)", "--out=DIR", "-h, --help", "--version", "--size takes at most 64 pixels."})
        EXPECT_NE(usage.find(part), std::string::npos) << part << " in\n" << usage;
    struct Case {
        const char* label;
        std::vector<std::string> arguments;
        std::string answer;
    };
    // -h answers before --bogus is reached, so an unknown option behind it causes no refusal.
    const std::vector<Case> cases = {
        {"--help", {"--help"}, usage},
        {"-h", {"-h"}, usage},
        {"help after other options", {"--frames=9", "-h", "--bogus"}, usage},
        {"--version", {"--version"}, "tool (QIRNO) " + std::string(gm::release_version) + "\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const Outcome got = read(c.arguments);
        EXPECT_EQ(got.refusal, "");
        EXPECT_EQ(got.answer, c.answer);
    }
    // after "--" it is an operand like any other
    EXPECT_EQ(read({"--", "--help"}).operands, std::vector<std::string>{"--help"});
}

TEST(CommandLine, RefusesWhatItCannotReadQuotingItWhole) {
    struct Case {
        const char* label;
        std::vector<std::string> arguments;
        // A part of the message, searched for and not compared whole.
        const char* refusal;
    };
    // Names have to match in full: --frame= is not taken as short for --frames, and a single dash
    // does not introduce a long name. The quoted text keeps the = and the value, even an empty
    // one. --frames stands last here, so there is no argument left to take as its value.
    const std::vector<Case> cases = {
        {"an unknown option", {"--bogus"}, "unknown option \"--bogus\""},
        {"a misspelt option with an empty value", {"--frame="}, "unknown option \"--frame=\""},
        {"an unknown option with a value", {"--output=x"}, "unknown option \"--output=x\""},
        {"an unknown short option", {"-x"}, "unknown option \"-x\""},
        {"a single dash long name", {"-frames=3"}, "unknown option \"-frames=3\""},
        {"a switch with a value it does not take", {"--deterministic=yes"}, "\"--deterministic=yes\" is not 0 or 1"},
        {"an option without its value", {"--frames"}, "--frames needs a value (N)"},
        {"an operand too many", {"a.png", "b.png"}, "takes at most 1 operand; \"b.png\" is one too many"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const Outcome got = read(c.arguments);
        EXPECT_NE(got.refusal.find(c.refusal), std::string::npos) << got.refusal;
    }
}

TEST(CommandLine, ValueReadersRefuseBadValuesQuotingThemWhole) {
    const qirno_test::TempDir dir;
    // A plain file, used below as the parent of a folder that therefore cannot be made.
    const std::string a_file = dir.write("a_file", "x");
    struct Case {
        const char* label;
        // The call is stored and run later, so that it throws inside the try block of the loop.
        std::function<void()> read;
        std::string refusal;
    };
    // The numbers after the value are the lowest and highest allowed, or for sizes the longest
    // side and the most pixels. Both size limits apply: 65x1 has few pixels but a side over 64,
    // while 64x64 keeps to the sides and has 4096 pixels where 1024 are allowed. With an empty
    // option name the message quotes the bare value. "/.png" has the right ending but no name
    // before it. An empty extension accepts any ending, so the folder is refused for being a
    // folder.
    const std::vector<Case> cases = {
        {"no number", [] { gm::command_line_whole("--frames", "", 1, 9); }, "\"--frames=\" is not a whole number"},
        {"junk after a number", [] { gm::command_line_whole("--room", "1a", 0, 9); }, "\"--room=1a\""},
        {"past the top", [] { gm::command_line_whole("--seed", "10", 0, 9); },
         "\"--seed=10\" is not a whole number from 0 to 9"},
        {"a size of 0x0", [] { gm::command_line_size("--size", "0x0", 64, 1024); }, "\"--size=0x0\""},
        {"a size without x", [] { gm::command_line_size("--size", "640", 64, 1024); }, "\"--size=640\" is not WxH"},
        {"a side past the most", [] { gm::command_line_size("--size", "65x1", 64, 1024); }, "\"--size=65x1\""},
        {"a size past the pixels", [] { gm::command_line_size("--size", "64x64", 64, 1024); },
         "\"--size=64x64\" has 4096 pixels, past the most of 1024"},
        {"a huge size", [] { gm::command_line_size("--size", "16384x16384", 16384, 8'388'608); },
         "\"--size=16384x16384\" has 268435456 pixels"},
        {"a folder that cannot be made", [] { gm::command_line_output_folder("--out", "/proc/shots"); },
         "\"--out=/proc/shots\" cannot be made"},
        {"a folder under a file", [&] { gm::command_line_output_folder("--out", a_file + "/shots"); },
         "\"--out=" + a_file + "/shots\" cannot be made"},
        {"a folder that cannot be written", [] { gm::command_line_output_folder("--out", "/proc"); },
         "\"--out=/proc\" cannot be written"},
        {"no folder", [] { gm::command_line_output_folder("--out", ""); }, "\"--out=\" names no folder"},
        {"a file in no folder", [] { gm::command_line_output_file("", "/nonexistent/dir/x.png", ".png"); },
         "\"/nonexistent/dir/x.png\" cannot be written: there is no folder /nonexistent/dir"},
        {"a file in a folder that cannot be written", [] { gm::command_line_output_file("", "/proc/x.png", ".png"); },
         "\"/proc/x.png\" cannot be written"},
        {"a name of another kind", [] { gm::command_line_output_file("", "x.jpg", ".png"); },
         "\"x.jpg\" is not a file name ending in .png"},
        {"only the extension", [&] { gm::command_line_output_file("", dir.path() + "/.png", ".png"); },
         "is not a file name ending in .png"},
        {"a folder for a file", [&] { gm::command_line_output_file("--sound-log", dir.path(), ""); },
         "\"--sound-log=" + dir.path() + "\" is a folder"},
        {"an input that is not there", [&] { gm::command_line_input_file("--input", dir.file("none.txt")); },
         "\"--input=" + dir.file("none.txt") + "\" is not a file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        try {
            c.read();
            // Reached only when the reader did not throw. It records a failure and lets the
            // remaining cases run.
            ADD_FAILURE() << "accepted";
        } catch (const gm::CommandLineError& e) {
            EXPECT_NE(std::string(e.what()).find(c.refusal), std::string::npos) << e.what();
        }
    }
}

TEST(CommandLine, ValueReadersGiveWhatTheyRead) {
    const qirno_test::TempDir dir;
    // The upper bound belongs to the range.
    EXPECT_EQ(gm::command_line_whole("--frames", "60", 1, 60), 60);
    // 32 * 16 = 512 pixels, within the 1024, and both sides are under 64.
    const gm::PictureSize size = gm::command_line_size("--size", "32x16", 64, 1024);
    EXPECT_EQ(size.width, 32);
    EXPECT_EQ(size.height, 16);
    // a folder is made, with its parents, and comes back absolute
    const std::string folder = gm::command_line_output_folder("--out", dir.file("a/b"));
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_EQ(folder, dir.file("a/b"));
    // the extension in any case; checking leaves no file behind
    EXPECT_EQ(gm::command_line_output_file("", dir.file("Shot.PNG"), ".png"), dir.file("Shot.PNG"));
    EXPECT_FALSE(fs::exists(dir.file("Shot.PNG")));
    // The folder made above has to be the only entry, which shows that the check of the output
    // file left nothing under another name either. This has to run before in.txt is written.
    EXPECT_EQ(std::vector<fs::path>(fs::directory_iterator(dir.path()), {}), std::vector<fs::path>{dir.file("a")});
    // An input has to exist already, so the file is written first; its path comes back unchanged.
    const std::string input = dir.write("in.txt", "0 - - -\n");
    EXPECT_EQ(gm::command_line_input_file("--input", input), input);
}

} // namespace
