// The mode's switch read by the one rule of every switch, and a program of
// one room, which has no --room to take and then ignore.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/game/deterministic_args.hpp"
#include "support/temp_dir.hpp"

namespace {

// The configuration the arguments give, or the refusal's words.
struct Reading {
    // Empty when the mode is off and also when the arguments were refused; an empty refusal tells
    // the first case from the second.
    std::optional<gm::DeterministicConfig> config;
    std::string refusal;
};

// Builds a new command line on each call, so no option carries over from an earlier one. A refusal
// by the parser and one by the making of the configuration end in the same catch.
Reading read(const gm::DeterministicProgram& program, const std::vector<std::string>& arguments) {
    gm::CommandLine line("game", "", "A game.");
    gm::deterministic_options_for(line, program);
    Reading reading;
    try {
        std::string answer;
        const auto values = line.read(arguments, answer);
        // EXPECT and not ASSERT: ASSERT returns without a value, which a function returning a
        // Reading cannot do.
        EXPECT_TRUE(values.has_value()) << answer;
        reading.config = gm::deterministic_config_from(*values, program);
    } catch (const gm::CommandLineError& e) {
        reading.refusal = e.what();
    }
    return reading;
}

gm::DeterministicProgram writing_into(const std::string& out) {
    gm::DeterministicProgram program;
    program.defaults.output_dir = out;
    return program;
}

TEST(DeterministicSwitch, IsOnAloneOrWith1AndOffWith0) {
    const qirno_test::TempDir dir;
    const gm::DeterministicProgram program = writing_into(dir.file("frames"));
    EXPECT_TRUE(read(program, {"--deterministic"}).config.has_value());
    EXPECT_TRUE(read(program, {"--deterministic=1"}).config.has_value());
    const Reading off = read(program, {"--deterministic=0"});
    EXPECT_EQ(off.refusal, "");
    EXPECT_FALSE(off.config.has_value());
    EXPECT_FALSE(read(program, {"--deterministic", "--deterministic=0"}).config.has_value()) << "the last one wins";
    // Turning the mode off is no error, but an option that belongs to the mode is one while it is
    // off.
    EXPECT_EQ(read(program, {"--deterministic=0", "--frames=3"}).refusal, "--frames needs --deterministic");
}

TEST(DeterministicRoomChoice, AProgramOfOneRoomTakesNoRoom) {
    const qirno_test::TempDir dir;
    gm::DeterministicProgram program = writing_into(dir.file("frames"));
    // Set before the options are declared, since deterministic_options_for takes from the program
    // which options exist.
    program.room_choice = false;
    gm::CommandLine line("game", "", "A game.");
    gm::deterministic_options_for(line, program);
    EXPECT_EQ(line.usage().find("--room"), std::string::npos) << line.usage();
    EXPECT_NE(line.usage().find("--frames=N"), std::string::npos) << line.usage();
    for (const char* room : {"--room=0", "--room=7"}) {
        SCOPED_TRACE(room);
        // Even room 0 is refused, and with the words for an option nobody declared, so the
        // argument is not dropped in silence.
        EXPECT_EQ(read(program, {"--deterministic", room}).refusal, std::string("unknown option \"") + room + "\"");
    }
    EXPECT_EQ(read(program, {"--deterministic", "--frames=3"}).config->frames, 3);
}

} // namespace
