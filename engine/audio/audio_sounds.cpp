/*
 * Keeps the table of sound assets and reads their samples on demand. The table comes from the
 * asset manifest at the first lookup, unless audio_sounds_set filled it before. Both ways build a
 * local table and move it into the state once every entry has passed, so a thrown Error leaves the
 * old table in place. Lookups go through audio_sound_find, and audio_sound_loaded adds the
 * samples.
 */
#include "engine/audio/audio.hpp"
#include "engine/audio/audio_runtime.hpp"
#include "engine/audio/audio_testing.hpp"
#include "engine/audio/wav_file.hpp"
#include "engine/core/error.hpp"
#include "engine/core/asset_files.hpp"
#include "engine/core/asset_manifest.hpp"

namespace gm {
namespace detail {

std::vector<SoundAsset>& audio_sounds(AudioState& state) {
    if (!state.sounds_read) {
        std::vector<SoundAsset> sounds;
        const std::vector<AssetEntry> entries = asset_manifest_of_kind("sound");
        if (!entries.empty()) {
            const std::string folder = data_directory();
            for (const AssetEntry& entry : entries) {
                if (entry.files.size() != 1)
                    throw Error("sound asset " + entry.name + " names " + std::to_string(entry.files.size()) +
                                " files; a sound has one");
                // Indices may come in any order and leave gaps: 0 and 3 make four slots, where 1
                // and 2 keep an empty name.
                if (static_cast<std::size_t>(entry.index) >= sounds.size())
                    sounds.resize(static_cast<std::size_t>(entry.index) + 1);
                SoundAsset& sound = sounds[static_cast<std::size_t>(entry.index)];
                // A filled name marks the slot as taken.
                if (!sound.name.empty())
                    throw Error("sound asset index " + std::to_string(entry.index) + " is given twice");
                sound.name = entry.name;
                sound.path = folder + "/" + entry.files[0];
            }
        }
        state.sounds = std::move(sounds);
        state.sounds_read = true;
    }
    return state.sounds;
}

// The pointer leads into state.sounds, so replacing the table makes it invalid.
SoundAsset* audio_sound_find(AudioState& state, std::int64_t index) {
    std::vector<SoundAsset>& sounds = audio_sounds(state);
    // Compared at full 64-bit width, so 4294967296 is out of range instead of being cut down to 0.
    if (index < 0 || static_cast<std::uint64_t>(index) >= sounds.size())
        return nullptr;
    SoundAsset& sound = sounds[static_cast<std::size_t>(index)];
    return sound.name.empty() ? nullptr : &sound;
}

SoundAsset& audio_sound_loaded(AudioState& state, int index, const char* caller) {
    SoundAsset* sound = audio_sound_find(state, index);
    if (sound == nullptr)
        throw Error(std::string(caller) + ": no sound asset " + std::to_string(index));
    if (!sound->loaded) {
        // read into a local first, so that a refused file leaves the asset untouched
        WavSound wav = wav_decode(asset_file_read("sound", sound->path, asset_media_bytes_max), sound->path);
        sound->samples = std::move(wav.samples);
        sound->rate = wav.rate;
        sound->loaded = true;
    }
    return *sound;
}

void audio_sounds_set(const std::vector<SoundSource>& sources) {
    std::vector<SoundAsset> sounds;
    for (const SoundSource& source : sources) {
        if (source.index < 0)
            throw Error("audio_sounds_set: negative sound index " + std::to_string(source.index));
        // An empty name would make the slot look like a gap, both to the duplicate check and to
        // audio_sound_find.
        if (source.name.empty())
            throw Error("audio_sounds_set: sound " + std::to_string(source.index) + " has no name");
        if (static_cast<std::size_t>(source.index) >= sounds.size())
            sounds.resize(static_cast<std::size_t>(source.index) + 1);
        SoundAsset& sound = sounds[static_cast<std::size_t>(source.index)];
        if (!sound.name.empty())
            throw Error("audio_sounds_set: sound index " + std::to_string(source.index) + " is given twice");
        sound.name = source.name;
        sound.path = source.path;
    }
    // Reached only when the whole list was accepted, so a refused one leaves the voices playing.
    // Voices name their sound by index, which could mean another sound in the new table.
    AudioState& state = audio_state();
    while (!state.voices.empty()) audio_voice_stop(state, state.voices.size() - 1);
    // the old buffers stay with the device until it closes; sounds are set
    // once per run, so nothing builds up
    state.sounds = std::move(sounds);
    // Keeps audio_sounds from replacing this table with the manifest's.
    state.sounds_read = true;
}

} // namespace detail

std::string audio_get_name(int sound) {
    const detail::SoundAsset* asset = detail::audio_sound_find(detail::audio_state(), sound);
    return asset ? asset->name : "<undefined>";
}

bool audio_exists(int sound) { return detail::audio_sound_find(detail::audio_state(), sound) != nullptr; }

// The first call for a sound reads its file, and an unknown index throws here, unlike in the two
// functions above.
double audio_sound_length(int sound) {
    return detail::audio_sound_loaded(detail::audio_state(), sound, "audio_sound_length").length_s();
}

} // namespace gm
