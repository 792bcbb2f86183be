#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/audio/audio.hpp"
#include "engine/core/debug.hpp"
#include "engine/engine_shutdown.hpp"

namespace {

// A machine without a sound card, as OpenAL's ALSA back end meets one: a
// card of a name no machine has makes ALSA look and fail as it does there.
TEST(AudioWithoutADevice, SaysSoInOneLineAndNothingElse) {
    // read by OpenAL Soft once, at its first call in the process
    setenv("ALSOFT_DRIVERS", "alsa", 1);
    setenv("ALSA_CARD", "qirno_no_such_card", 1);
    gm::engine_shutdown();
    std::vector<std::string> lines;
    const gm::DebugOutputHook old = gm::set_debug_output_hook([&](const std::string& line) { lines.push_back(line); });
    testing::internal::CaptureStderr();
    const bool device = gm::audio_has_device();
    const std::string said = testing::internal::GetCapturedStderr();
    gm::set_debug_output_hook(old);
    gm::engine_shutdown();
    if (device)
        GTEST_SKIP() << "OpenAL opened a device: it started earlier in this process on another back end";
    EXPECT_EQ(said, "");
    EXPECT_EQ(lines, std::vector<std::string>{"audio: no sound device, so the game plays silent"});
}

} // namespace
