/*
 * Opens the audio output at most once per device choice and hands out the same pointer afterwards,
 * null when there is none. Choosing another device closes the current one at once. The new one
 * opens when a render or a query next asks for it.
 */
#include "engine/audio/audio.hpp"
#include "engine/audio/audio_runtime.hpp"
#include "engine/audio/audio_testing.hpp"

namespace gm {
namespace detail {

AudioOutput* audio_output(AudioState& state) {
    if (!state.device_tried) {
        // Set before the attempt, so a failed open is remembered too and later calls return null
        // without another search.
        state.device_tried = true;
        switch (state.device_choice) {
        case AudioDeviceChoice::system: state.output = AudioOutput::open_system(); break;
        case AudioDeviceChoice::loopback: state.output = AudioOutput::open_loopback(state.loopback_rate); break;
        case AudioDeviceChoice::none: break;
        }
        if (state.output) {
            const Listener& l = state.listener;
            state.output->set_falloff_model(state.falloff_model);
            state.output->set_listener(l.x, l.y, l.z, l.look_x, l.look_y, l.look_z, l.up_x, l.up_y, l.up_z);
        }
    }
    return state.output.get();
}

void audio_use_device(AudioDeviceChoice choice, int loopback_rate) {
    AudioState& state = audio_state();
    // what was made on the old device goes with it
    for (Voice& voice : state.voices) voice.output_source = 0;
    for (SoundAsset& sound : state.sounds) sound.output_buffer = 0;
    state.output.reset();
    state.device_choice = choice;
    state.loopback_rate = loopback_rate;
    // Lets the next audio_output call open the new choice.
    state.device_tried = false;
}

std::vector<float> audio_render(int frames) {
    std::vector<float> out;
    AudioOutput* output = audio_output(audio_state());
    if (output == nullptr || !output->render(out, frames))
        out.clear();
    return out;
}

} // namespace detail

bool audio_has_device() { return detail::audio_output(detail::audio_state()) != nullptr; }

} // namespace gm
