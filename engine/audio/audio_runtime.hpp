#pragma once

// What the audio builtins share: the sound table, the device and the
// voices' clock.

#include <cstddef>

#include "engine/audio/audio_state.hpp"

namespace gm::detail {

// The sound table, read from the asset manifest's "sound" entries on first use.
std::vector<SoundAsset>& audio_sounds(AudioState& state);
// The sound asset `index` with its samples read, for `caller`; an index
// naming no sound, or a file that cannot be read, is a gm::Error.
SoundAsset& audio_sound_loaded(AudioState& state, int index, const char* caller);
// The sound asset `index`, or null.
SoundAsset* audio_sound_find(AudioState& state, std::int64_t index);

// The device, opened on first need; null when there is none.
AudioOutput* audio_output(AudioState& state);

// Brings every voice up to the game clock and drops those that ended.
void audio_advance(AudioState& state);
// Stops voices[at] and removes it.
void audio_voice_stop(AudioState& state, std::size_t at);
// The voice with `id`, or null.
Voice* audio_voice_find(AudioState& state, std::int64_t id);
// Gives the voice's pitch (its own times its sound's) to the device.
void audio_voice_apply_pitch(AudioState& state, const Voice& voice);

} // namespace gm::detail
