#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio.hpp"
#include "engine/audio/audio_output.hpp"

namespace gm::detail {

// One sound asset. Its samples are read from its file when it is first
// played or measured.
struct SoundAsset {
    std::string name;
    std::string path; // the WAV file
    bool loaded = false;
    std::vector<std::int16_t> samples; // mono
    int rate = 0;                      // samples per second
    double pitch = 1.0;                // scales every voice of the sound
    unsigned output_buffer = 0;        // on the device, 0 when none
    double length_s() const { return rate > 0 ? static_cast<double>(samples.size()) / rate : 0.0; }
};

// One playing sound.
struct Voice {
    std::int64_t id = 0;
    int sound = -1;
    double priority = 0.0;
    bool loop = false;
    bool positioned = false; // false: at the listener, without falloff
    double x = 0.0, y = 0.0, z = 0.0;
    double falloff_ref = 1.0, falloff_max = 1.0, falloff_factor = 1.0;
    double pitch = 1.0;
    double played_s = 0.0;      // of the sound's own time, at `clock_us`
    std::int64_t clock_us = 0;  // the game clock when played_s was last brought up to date
    unsigned output_source = 0; // on the device, 0 when none
};

struct Listener {
    double x = 0.0, y = 0.0, z = 0.0;
    double look_x = 1.0, look_y = 0.0, look_z = 0.0;
    double up_x = 0.0, up_y = 0.0, up_z = 1.0;
};

// Which device audio opens when it first needs one (tests choose).
enum class AudioDeviceChoice { system, none, loopback };

// Everything audio keeps: the sound assets, the voices, the listener, the
// device and the call log.
struct AudioState {
    bool sounds_read = false;       // the sound table was filled (manifest or tests)
    std::vector<SoundAsset> sounds; // by asset index; a gap has an empty name
    std::vector<Voice> voices;      // in the order they started
    int channel_num = audio_default_channel_num;
    std::int64_t next_voice_id = audio_first_voice_id;
    int falloff_model = audio_falloff_none;
    Listener listener;

    AudioDeviceChoice device_choice = AudioDeviceChoice::system;
    int loopback_rate = 48000;
    bool device_tried = false;
    std::unique_ptr<AudioOutput> output; // null without a device

    bool log_enabled = false;
    std::string log;

    AudioState() = default;
    AudioState(const AudioState&) = delete;
    AudioState& operator=(const AudioState&) = delete;
};

// The audio state of the process, part of the engine state.
AudioState& audio_state();

} // namespace gm::detail
