#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/error.hpp"
#include "engine/game/deterministic_args.hpp"

namespace {

std::optional<gm::DeterministicConfig> parse(std::vector<const char*> args) {
    args.insert(args.begin(), "game");
    return gm::deterministic_config_from_args(static_cast<int>(args.size()), args.data());
}

TEST(DeterministicArgs, TheSwitchAndItsFlags) {
    EXPECT_FALSE(parse({}).has_value());
    EXPECT_FALSE(parse({"--windowed", "level2"}).has_value());
    const auto config =
        parse({"--fullscreen", "--frames=300", "--deterministic", "--seed=4294967295", "--step-us=20000", "--room=2",
               "--input=in.txt", "--capture=0,299,10", "--out=shots", "--size=640x360", "--sound-log=sounds.txt"});
    ASSERT_TRUE(config.has_value());
    EXPECT_EQ(config->frames, 300);
    EXPECT_EQ(config->seed, 4294967295u);
    EXPECT_EQ(config->step_us, 20000);
    EXPECT_EQ(config->room, 2);
    EXPECT_EQ(config->input_script, "in.txt");
    EXPECT_EQ(config->capture, (std::vector<std::int64_t>{0, 299, 10}));
    EXPECT_EQ(config->output_dir, "shots");
    EXPECT_EQ(config->width, 640);
    EXPECT_EQ(config->height, 360);
    EXPECT_EQ(config->sound_log, "sounds.txt");
    // the defaults
    const auto plain = parse({"--deterministic"});
    ASSERT_TRUE(plain.has_value());
    EXPECT_EQ(plain->frames, 60);
    EXPECT_EQ(plain->step_us, 16667);
    EXPECT_TRUE(plain->capture.empty());
}

TEST(DeterministicArgs, ABadFlagIsRefusedByName) {
    struct Case {
        const char* label;
        std::vector<const char*> args;
        const char* names;
    };
    const Case cases[] = {
        {"no frames", {"--deterministic", "--frames=0"}, "--frames=0"},
        {"frames without a value", {"--deterministic", "--frames"}, "--frames="},
        {"a seed past 32 bits", {"--deterministic", "--seed=4294967296"}, "--seed=4294967296"},
        {"a negative step", {"--deterministic", "--step-us=-5"}, "--step-us=-5"},
        {"junk after a number", {"--deterministic", "--room=1a"}, "--room=1a"},
        {"an empty capture entry", {"--deterministic", "--capture=1,,2"}, "--capture="},
        {"a size without x", {"--deterministic", "--size=640"}, "--size=640"},
        {"a size of 0", {"--deterministic", "--size=0x10"}, "--size=0"},
        {"no input path", {"--deterministic", "--input="}, "--input="},
        {"a flag without the switch", {"--frames=10"}, "--frames=10 needs --deterministic"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        try {
            parse(c.args);
            ADD_FAILURE() << "accepted";
        } catch (const gm::Error& e) {
            EXPECT_NE(std::string(e.what()).find(c.names), std::string::npos) << e.what();
        }
    }
}

} // namespace
