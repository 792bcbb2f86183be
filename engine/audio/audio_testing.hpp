#pragma once

// Hooks for tests and the deterministic mode: which device audio opens, the
// sound table, and offline rendering.

#include <string>
#include <vector>

#include "engine/audio/audio_state.hpp"

namespace gm::detail {

// Drops the current device (voices go on, silently) and opens `choice` when
// one is next needed: the system's default, none at all, or a loopback
// device rendered by audio_render at `loopback_rate`.
void audio_use_device(AudioDeviceChoice choice, int loopback_rate = 48000);

// One sound asset given by hand: its index, name and WAV file.
struct SoundSource {
    int index = -1;
    std::string name;
    std::string path;
};
// Replaces the sound table (read from the asset manifest otherwise); every
// voice stops. A negative or repeated index is a gm::Error.
void audio_sounds_set(const std::vector<SoundSource>& sounds);

// Renders `frames` stereo frames of the loopback device, interleaved left
// then right; empty when the device is not a loopback one.
std::vector<float> audio_render(int frames);

} // namespace gm::detail
