#include "tests/engine/audio/audio_fixture.hpp"

namespace {

using VoicePoolTest = AudioTest;

// Plays sounds of the given priorities one after the other into a pool of
// `channels` voices, then checks which plays were refused and which still
// play, by their place in the sequence.
TEST_F(VoicePoolTest, StealsTheOldestOfTheLowestPriorityAndRefusesLower) {
    const struct {
        const char* label;
        int channels;
        std::vector<double> priorities;
        std::vector<bool> refused;
        std::vector<bool> playing;
    } cases[] = {
        {"free voices", 2, {1, 1}, {false, false}, {true, true}},
        {"equal priority takes the oldest", 2, {1, 1, 1}, {false, false, false}, {false, true, true}},
        {"lower priority is refused", 2, {5, 5, 1}, {false, false, true}, {true, true, false}},
        {"higher takes the lowest", 2, {5, 1, 3}, {false, false, false}, {true, false, true}},
        {"the oldest of several lowest", 3, {2, 1, 1, 1}, {false, false, false, false}, {true, false, true, true}},
        {"fractional priorities", 2, {0.5, 0.25, 0.375}, {false, false, false}, {true, false, true}},
        {"a taken voice's sound gives way again",
         1,
         {1, 2, 2, 1},
         {false, false, false, true},
         {false, false, true, false}},
    };
    for (auto device : {gm::detail::AudioDeviceChoice::none, gm::detail::AudioDeviceChoice::system}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.label) +
                         (device == gm::detail::AudioDeviceChoice::none ? ", no device" : ", null device"));
            gm::detail::audio_use_device(device);
            gm::audio_stop_all();
            gm::audio_channel_num(c.channels);
            std::vector<std::int64_t> ids;
            for (double priority : c.priorities)
                ids.push_back(gm::audio_play_sound_at(0, 0, 0, 0, 1, 100, 1, true, priority));
            for (std::size_t i = 0; i < ids.size(); ++i) {
                SCOPED_TRACE("play " + std::to_string(i));
                EXPECT_EQ(ids[i] == gm::audio_no_voice, c.refused[i]);
                EXPECT_EQ(gm::audio_is_playing(ids[i]), c.playing[i]);
            }
        }
    }
}

TEST_F(VoicePoolTest, FewerChannelsStopTheNewestVoices) {
    gm::detail::audio_use_device(gm::detail::AudioDeviceChoice::none);
    const std::int64_t a = gm::audio_play_sound(0, 1, true);
    const std::int64_t b = gm::audio_play_sound(0, 9, true);
    const std::int64_t c = gm::audio_play_sound(0, 1, true);
    gm::audio_channel_num(1);
    EXPECT_TRUE(gm::audio_is_playing(a));
    EXPECT_FALSE(gm::audio_is_playing(b));
    EXPECT_FALSE(gm::audio_is_playing(c));
}

// A voice plays for its sound's length divided by its pitch, on the game
// clock: sound 1 lasts 0.1 s, ten frames of 10 ms at pitch 1.
TEST_F(VoicePoolTest, AVoiceEndsAfterItsLengthOverItsPitch) {
    const struct {
        const char* label;
        double voice_pitch;
        double sound_pitch;
        int pitch_change_frame; // the voice pitch is set after this many frames (0: at the start)
        int last_frame;         // the last frame after which it still plays
    } cases[] = {
        {"pitch 1", 1.0, 1.0, 0, 9},
        {"pitch 2", 2.0, 1.0, 0, 4},
        {"pitch 0.5", 0.5, 1.0, 0, 19},
        {"the sound's pitch scales the voice's", 2.0, 2.0, 0, 2},
        {"pitch 2 after 4 frames at 1", 2.0, 1.0, 4, 6},
    };
    gm::detail::audio_use_device(gm::detail::AudioDeviceChoice::none);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        gm::audio_sound_pitch(1, c.sound_pitch);
        const std::int64_t voice = gm::audio_play_sound(1, 1, false);
        int frame = 0;
        if (c.pitch_change_frame > 0) {
            run_frames(c.pitch_change_frame);
            frame = c.pitch_change_frame;
        }
        gm::audio_sound_pitch(voice, c.voice_pitch);
        for (; frame < c.last_frame; ++frame) run_frames(1);
        EXPECT_TRUE(gm::audio_is_playing(voice)) << "after frame " << frame;
        run_frames(1);
        EXPECT_FALSE(gm::audio_is_playing(voice)) << "after frame " << frame + 1;
        gm::audio_sound_pitch(1, 1.0);
    }
    // a looped voice plays until it is stopped
    const std::int64_t loop = gm::audio_play_sound(1, 1, true);
    run_frames(100);
    EXPECT_TRUE(gm::audio_is_playing(loop));
    gm::audio_stop_sound(1);
    EXPECT_FALSE(gm::audio_is_playing(loop));
}

} // namespace
