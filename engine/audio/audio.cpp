/*
 * Keeps the list of playing voices, times them on the frame clock and passes changes on to an
 * output that may be absent. Calls that depend on which voices still play run audio_advance first,
 * which adds the elapsed time and drops the finished ones. New voices are appended, so the list
 * stays ordered from oldest to newest. A target below audio_first_voice_id is taken as a sound
 * index, and one from there up as a voice id.
 */
#include "engine/audio/audio.hpp"

#include <cmath>

#include "engine/audio/audio_log.hpp"
#include "engine/audio/audio_runtime.hpp"
#include "engine/audio/voice_pool.hpp"
#include "engine/core/error.hpp"
#include "engine/platform/frame_clock.hpp"

namespace gm {
namespace detail {

namespace {

// The voice's own pitch times its asset's: a voice at 2 on a sound at 0.5 plays at 1. A sound that
// is not found counts as 1.
double effective_pitch(AudioState& state, const Voice& voice) {
    const SoundAsset* sound = audio_sound_find(state, voice.sound);
    return voice.pitch * (sound ? sound->pitch : 1.0);
}

// played_us is already scaled by pitch, so it compares directly with the unscaled length. A looped
// voice never ends here, and a voice whose sound is gone ends at once.
bool voice_ended(AudioState& state, const Voice& voice) {
    if (voice.loop)
        return false;
    const SoundAsset* sound = audio_sound_find(state, voice.sound);
    return sound == nullptr || voice.played_us >= sound->length_us();
}

// A pitch of 0 would keep played_us from ever reaching the sound's length, and a negative one
// would run it backwards. The finite test also catches NaN, which the comparison alone would let
// through.
void check_pitch(const char* caller, double pitch) {
    if (!std::isfinite(pitch) || pitch <= 0.0)
        throw Error(std::string(caller) + ": pitch " + audio_log_number(pitch) + " is not a positive number");
}

// A voice of `sound`, at the listener; `caller` names the play function in
// the error when the sound is not loaded.
Voice voice_of(AudioState& state, int sound, double priority, bool loop, const char* caller) {
    audio_sound_loaded(state, sound, caller);
    Voice voice;
    voice.sound = sound;
    voice.priority = priority;
    voice.loop = loop;
    return voice;
}

// Starts a voice of `sound` (checked by the caller) with the settings in `voice`.
std::int64_t start_voice(AudioState& state, Voice voice) {
    SoundAsset& sound = state.sounds[static_cast<std::size_t>(voice.sound)];
    // Finished voices leave first, so they neither fill the pool nor get stolen in place of the
    // one that should give way.
    audio_advance(state);
    const std::ptrdiff_t at = voice_pool_choose(state.voices, state.channel_num, voice.priority);
    if (at < 0)
        return audio_no_voice;
    // An index inside the list names a voice to steal; otherwise there is room and nothing has to
    // stop.
    if (static_cast<std::size_t>(at) < state.voices.size())
        audio_voice_stop(state, static_cast<std::size_t>(at));
    voice.id = state.next_voice_id++;
    // Time counts from here, so the next audio_advance adds only what passes after the start.
    voice.clock_us = platform_time_us();
    if (AudioOutput* output = audio_output(state)) {
        // Made on the sound's first play and kept on the asset for later ones. A 0 means there is
        // no buffer yet, so the next play tries again.
        if (sound.output_buffer == 0)
            sound.output_buffer = output->make_buffer(sound.samples, sound.rate);
        if (sound.output_buffer != 0)
            voice.output_source = output->make_source();
        if (voice.output_source != 0) {
            // Position and pitch go in before play, so the sound starts with them.
            output->place_source(voice.output_source, voice.positioned, voice.x, voice.y, voice.z, voice.falloff_ref,
                                 voice.falloff_max, voice.falloff_factor);
            output->set_pitch(voice.output_source, voice.pitch * sound.pitch);
            output->play(voice.output_source, sound.output_buffer, voice.loop);
        }
    }
    // Added even when no source was made: the voice still takes a place, runs its time and answers
    // queries.
    state.voices.push_back(voice);
    return voice.id;
}

} // namespace

void audio_advance(AudioState& state) {
    const std::int64_t now = platform_time_us();
    for (Voice& voice : state.voices) {
        // Adds sound time, not clock time: 20000 microseconds at an effective pitch of 2 add
        // 40000. A clock that has not moved forward adds nothing.
        if (now > voice.clock_us)
            voice.played_us += static_cast<double>(now - voice.clock_us) * effective_pitch(state, voice);
        voice.clock_us = now;
    }
    // Runs backwards because stopping a voice erases it and shifts the later ones down; going
    // forwards would skip the one after it.
    for (std::size_t i = state.voices.size(); i-- > 0;)
        if (voice_ended(state, state.voices[i]))
            audio_voice_stop(state, i);
}

// Frees the source while the entry still holds its id. The erase invalidates pointers and
// references to this voice and the ones after it, so callers must not use them afterwards.
void audio_voice_stop(AudioState& state, std::size_t at) {
    if (state.voices[at].output_source != 0 && state.output)
        state.output->free_source(state.voices[at].output_source);
    state.voices.erase(state.voices.begin() + static_cast<std::ptrdiff_t>(at));
}

// Null once the voice has ended and been removed. The pointer holds only until the list next
// changes.
Voice* audio_voice_find(AudioState& state, std::int64_t id) {
    for (Voice& voice : state.voices)
        if (voice.id == id)
            return &voice;
    return nullptr;
}

void audio_voice_apply_pitch(AudioState& state, const Voice& voice) {
    if (voice.output_source != 0 && state.output)
        state.output->set_pitch(voice.output_source, effective_pitch(state, voice));
}

} // namespace detail

void audio_falloff_set_model(int model) {
    // The range test relies on the models being numbered without gaps from 0 to 6.
    if (model < audio_falloff_none || model > audio_falloff_exponent_distance_clamped)
        throw Error("audio_falloff_set_model: unknown falloff model " + std::to_string(model));
    detail::AudioState& state = detail::audio_state();
    detail::AudioLogLine("audio_falloff_set_model").integer(model).write();
    state.falloff_model = model;
    if (state.output)
        state.output->set_falloff_model(model);
}

int audio_falloff_get_model() { return detail::audio_state().falloff_model; }

void audio_channel_num(int count) {
    if (count < 1)
        throw Error("audio_channel_num: " + std::to_string(count) + " voices; at least 1 is needed");
    detail::AudioState& state = detail::audio_state();
    detail::AudioLogLine("audio_channel_num").integer(count).write();
    detail::audio_advance(state);
    state.channel_num = count;
    // The last entry is the newest: with 5 voices and a count of 3, index 4 stops, then index 3.
    while (state.voices.size() > static_cast<std::size_t>(count))
        detail::audio_voice_stop(state, state.voices.size() - 1);
}

void audio_listener_position(double x, double y, double z) {
    detail::AudioState& state = detail::audio_state();
    detail::AudioLogLine("audio_listener_position").real(x).real(y).real(z).write();
    detail::Listener& l = state.listener;
    l.x = x;
    l.y = y;
    l.z = z;
    // The output takes the whole pose at once, so the stored orientation goes along with the new
    // position.
    if (state.output)
        state.output->set_listener(l.x, l.y, l.z, l.look_x, l.look_y, l.look_z, l.up_x, l.up_y, l.up_z);
}

void audio_listener_orientation(double look_x, double look_y, double look_z, double up_x, double up_y, double up_z) {
    detail::AudioState& state = detail::audio_state();
    detail::AudioLogLine("audio_listener_orientation")
        .real(look_x)
        .real(look_y)
        .real(look_z)
        .real(up_x)
        .real(up_y)
        .real(up_z)
        .write();
    detail::Listener& l = state.listener;
    l.look_x = look_x;
    l.look_y = look_y;
    l.look_z = look_z;
    l.up_x = up_x;
    l.up_y = up_y;
    l.up_z = up_z;
    if (state.output)
        state.output->set_listener(l.x, l.y, l.z, l.look_x, l.look_y, l.look_z, l.up_x, l.up_y, l.up_z);
}

std::int64_t audio_play_sound(int sound, double priority, bool loop) {
    detail::AudioState& state = detail::audio_state();
    const detail::Voice voice = detail::voice_of(state, sound, priority, loop, "audio_play_sound");
    const std::int64_t id = detail::start_voice(state, voice);
    // Logged after the start because the line ends with the id. An unknown sound throws in
    // voice_of and leaves no line.
    detail::AudioLogLine("audio_play_sound").integer(sound).real(priority).boolean(loop).write(id);
    return id;
}

std::int64_t audio_play_sound_at(int sound, double x, double y, double z, double falloff_ref, double falloff_max,
                                 double falloff_factor, bool loop, double priority) {
    detail::AudioState& state = detail::audio_state();
    detail::Voice voice = detail::voice_of(state, sound, priority, loop, "audio_play_sound_at");
    voice.positioned = true;
    voice.x = x;
    voice.y = y;
    voice.z = z;
    voice.falloff_ref = falloff_ref;
    voice.falloff_max = falloff_max;
    voice.falloff_factor = falloff_factor;
    const std::int64_t id = detail::start_voice(state, voice);
    detail::AudioLogLine("audio_play_sound_at")
        .integer(sound)
        .real(x)
        .real(y)
        .real(z)
        .real(falloff_ref)
        .real(falloff_max)
        .real(falloff_factor)
        .boolean(loop)
        .real(priority)
        .write(id);
    return id;
}

void audio_stop_sound(std::int64_t target) {
    detail::AudioState& state = detail::audio_state();
    detail::AudioLogLine("audio_stop_sound").integer(target).write();
    detail::audio_advance(state);
    for (std::size_t i = state.voices.size(); i-- > 0;) {
        const detail::Voice& voice = state.voices[i];
        // Target 3 stops every voice of sound 3, while 100003 stops one voice at most. The -1 of a
        // play that found no place matches nothing.
        if (voice.id == target || (target < audio_first_voice_id && voice.sound == target))
            detail::audio_voice_stop(state, i);
    }
}

// Needs no audio_advance, since finished and playing voices go alike.
void audio_stop_all() {
    detail::AudioState& state = detail::audio_state();
    detail::AudioLogLine("audio_stop_all").write();
    while (!state.voices.empty()) detail::audio_voice_stop(state, state.voices.size() - 1);
}

bool audio_is_playing(std::int64_t target) {
    detail::AudioState& state = detail::audio_state();
    // Removes the finished voices, so a match below is still playing.
    detail::audio_advance(state);
    for (const detail::Voice& voice : state.voices)
        if (voice.id == target || (target < audio_first_voice_id && voice.sound == target))
            return true;
    return false;
}

void audio_sound_pitch(std::int64_t target, double pitch) {
    detail::check_pitch("audio_sound_pitch", pitch);
    detail::AudioState& state = detail::audio_state();
    detail::AudioLogLine("audio_sound_pitch").integer(target).real(pitch).write();
    // the time played so far counts at the old pitch
    detail::audio_advance(state);
    if (target >= audio_first_voice_id) {
        if (detail::Voice* voice = detail::audio_voice_find(state, target)) {
            voice->pitch = pitch;
            detail::audio_voice_apply_pitch(state, *voice);
        }
        // An id whose voice has ended is ignored and must not go on to the sound lookup.
        return;
    }
    if (detail::SoundAsset* sound = detail::audio_sound_find(state, target)) {
        sound->pitch = pitch;
        // The voices keep their own pitch; only the product sent to their sources changes.
        for (const detail::Voice& voice : state.voices)
            if (voice.sound == target)
                detail::audio_voice_apply_pitch(state, voice);
    }
}

double audio_sound_get_pitch(std::int64_t target) {
    detail::AudioState& state = detail::audio_state();
    detail::audio_advance(state);
    if (target >= audio_first_voice_id) {
        const detail::Voice* voice = detail::audio_voice_find(state, target);
        // The voice's own pitch, without the asset's factor; 1 when it has ended.
        return voice ? voice->pitch : 1.0;
    }
    const detail::SoundAsset* sound = detail::audio_sound_find(state, target);
    return sound ? sound->pitch : 1.0;
}

} // namespace gm
