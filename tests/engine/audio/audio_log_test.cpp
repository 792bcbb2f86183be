/*
 * Checks the text log of audio calls on an engine that has no output device. The first test plays,
 * queries and stops voices, then compares the whole log with an exact transcript, so the order of
 * its calls and the form of every number matter. The number test pins down that form by itself,
 * and the last test checks that a call which throws leaves no line behind.
 */
#include "tests/engine/audio/audio_fixture.hpp"

#include "engine/audio/audio_log.hpp"
#include "engine/core/error.hpp"

namespace {

using AudioLogTest = AudioTest;

// Without a device every call still does its work, and the log shows it.
TEST_F(AudioLogTest, WithoutADeviceEveryCallWorksAndIsLogged) {
    gm::detail::audio_use_device(gm::detail::AudioDeviceChoice::none);
    gm::audio_log_enable(true);
    gm::audio_falloff_set_model(gm::audio_falloff_linear_distance);
    gm::audio_listener_position(100, 0, 0);
    gm::audio_listener_orientation(1, 0, 0, 0, 0, 1);
    // No frame is pumped in this test, so the fixture's game clock stands still while the voices
    // are queried.
    const std::int64_t shot = gm::audio_play_sound_at(0, 100.5, -2, 30, 10, 200, 1, false, 1);
    gm::audio_sound_pitch(shot, 1.25);
    const std::int64_t loop = gm::audio_play_sound(1, 0.5, true);
    EXPECT_FALSE(gm::audio_has_device());
    EXPECT_TRUE(gm::audio_is_playing(shot));
    EXPECT_TRUE(gm::audio_is_playing(1)); // by sound asset
    EXPECT_DOUBLE_EQ(gm::audio_sound_get_pitch(shot), 1.25);
    gm::audio_stop_sound(shot);
    EXPECT_FALSE(gm::audio_is_playing(shot));
    EXPECT_TRUE(gm::audio_is_playing(loop));
    // The loop still holds the one voice now allowed, so the next play gets none and returns
    // audio_no_voice.
    gm::audio_channel_num(1);
    EXPECT_EQ(gm::audio_play_sound(0, 0.25, false), gm::audio_no_voice);
    gm::audio_stop_all();
    EXPECT_FALSE(gm::audio_is_playing(loop));

    EXPECT_EQ(shot, gm::audio_first_voice_id);
    EXPECT_EQ(loop, gm::audio_first_voice_id + 1);
    // The queries leave no line, while the play that found no voice is logged with its result, -1.
    // Voice ids count up from 100000, well apart from the sound indices 0 and 1 that some calls
    // take instead.
    EXPECT_EQ(gm::audio_log_text(), "audio_falloff_set_model(3)\n"
                                    "audio_listener_position(100, 0, 0)\n"
                                    "audio_listener_orientation(1, 0, 0, 0, 0, 1)\n"
                                    "audio_play_sound_at(0, 100.5, -2, 30, 10, 200, 1, false, 1) -> 100000\n"
                                    "audio_sound_pitch(100000, 1.25)\n"
                                    "audio_play_sound(1, 0.5, true) -> 100001\n"
                                    "audio_stop_sound(100000)\n"
                                    "audio_channel_num(1)\n"
                                    "audio_play_sound(0, 0.25, false) -> -1\n"
                                    "audio_stop_all()\n");

    gm::audio_log_enable(false);
    gm::audio_play_sound(0, 1, false);
    EXPECT_EQ(gm::audio_log_text().find("audio_play_sound(0, 1"), std::string::npos);
    gm::audio_log_clear();
    EXPECT_EQ(gm::audio_log_text(), "");
}

TEST(AudioLogNumber, PrintsTheShortestExactForm) {
    const struct {
        double value;
        // The digits are the fewest that read back as the same double: 0.1 needs one, 0.1 + 0.2
        // needs seventeen. Whole values carry no decimal point, and zero keeps its sign.
        const char* text;
    } cases[] = {
        {0.0, "0"},
        {-0.0, "-0"},
        {1.0 / 3.0, "0.3333333333333333"},
        {0.1, "0.1"},
        {0.1 + 0.2, "0.30000000000000004"},
        {-123456789.0, "-123456789"},
        {1e300, "1e+300"},
        {5e-324, "5e-324"},
        {std::nan(""), "nan"},
        {-HUGE_VAL, "-inf"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(gm::detail::audio_log_number(c.value), c.text);
    }
}

TEST_F(AudioLogTest, RefusedCallsThrowAndLogNothing) {
    gm::detail::audio_use_device(gm::detail::AudioDeviceChoice::none);
    gm::audio_log_enable(true);
    // The pitch rows aim at sound 0, which exists, so only the pitch value can be the reason for
    // the throw.
    const struct {
        const char* label;
        void (*call)();
    } cases[] = {
        {"unknown sound", [] { gm::audio_play_sound(7, 1, false); }},
        {"negative sound", [] { gm::audio_play_sound_at(-1, 0, 0, 0, 1, 2, 1, false, 1); }},
        {"length of a gap", [] { gm::audio_sound_length(5); }},
        {"unknown model", [] { gm::audio_falloff_set_model(7); }},
        {"no voices", [] { gm::audio_channel_num(0); }},
        {"zero pitch", [] { gm::audio_sound_pitch(0, 0.0); }},
        {"negative pitch", [] { gm::audio_sound_pitch(0, -1.0); }},
        {"nan pitch", [] { gm::audio_sound_pitch(0, std::nan("")); }},
        {"infinite pitch", [] { gm::audio_sound_pitch(0, HUGE_VAL); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_THROW(c.call(), gm::Error);
    }
    EXPECT_EQ(gm::audio_log_text(), "");
    // Asking for the name of an unknown sound gives a placeholder, where asking for its length
    // throws.
    EXPECT_EQ(gm::audio_get_name(7), "<undefined>");
    EXPECT_EQ(gm::audio_get_name(1), "SndClick");
    // 4410 samples at 44100 per second make 0.1 s.
    EXPECT_DOUBLE_EQ(gm::audio_sound_length(1), 0.1);
}

} // namespace
