/*
 * Wraps an OpenAL device, either the system's or a loopback one that renders into memory on
 * request. Both open functions fill a Device step by step and hand it to an AudioOutput only when
 * its context is current, so the other methods can call OpenAL directly. Buffers and sources are
 * recorded in the Device as they are made, and its destructor deletes what is still listed. Room
 * coordinates are mirrored at the point where they are passed to OpenAL.
 */
#include "engine/audio/audio_output.hpp"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <dlfcn.h>

#include <algorithm>
#include <cstdlib>

#include "engine/audio/audio.hpp"
#include "engine/core/debug.hpp"

namespace gm::detail {

struct AudioOutput::Device {
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    bool loopback = false;
    // Stays null on a system device; render() checks loopback before calling it.
    LPALCRENDERSAMPLESSOFT render_samples = nullptr;
    std::vector<ALuint> buffers;
    std::vector<ALuint> sources;

    // Also runs on a half-opened device when an open function returns early, hence the null
    // checks. The order matters: OpenAL needs a current context for the deletes, refuses to delete
    // a buffer still attached to a source, and wants the context released before it is destroyed
    // and destroyed before the device closes.
    ~Device() {
        if (context != nullptr) {
            alcMakeContextCurrent(context);
            if (!sources.empty())
                alDeleteSources(static_cast<ALsizei>(sources.size()), sources.data());
            if (!buffers.empty())
                alDeleteBuffers(static_cast<ALsizei>(buffers.size()), buffers.data());
            alcMakeContextCurrent(nullptr);
            alcDestroyContext(context);
        }
        if (device != nullptr)
            alcCloseDevice(device);
    }
};

namespace {

// The mirror between the room and OpenAL: y flips, which turns the room's
// cross(up, facing) into OpenAL's cross(at, up), its right.
ALfloat mirrored_y(double y) { return static_cast<ALfloat>(-y); }

// While it lives, a machine without a sound card says nothing while OpenAL
// looks for one: ALSA, which OpenAL loads, would print a line for each
// device name it tries ("cannot find card"), and OpenAL its own error.
// ALSA's handler is put back afterwards, so a later fault of a device that
// did open is still heard; ALSA is reached through the loader, so a machine
// without it needs nothing.
class QuietDeviceSearch {
public:
    // Without the library or its symbol set_handler_ stays null, and the destructor then has
    // nothing to put back.
    QuietDeviceSearch() {
        // OpenAL reads its log level once, at its first call: errors of a
        // device that opened show through the return values anyway
        setenv("ALSOFT_LOGLEVEL", "0", 0);
        void* alsa = ::dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
        if (alsa != nullptr)
            set_handler_ = reinterpret_cast<SetHandler>(::dlsym(alsa, "snd_lib_error_set_handler"));
        if (set_handler_ != nullptr)
            set_handler_(&silent);
    }
    // A null handler makes ALSA return to its own default one.
    ~QuietDeviceSearch() {
        if (set_handler_ != nullptr)
            set_handler_(nullptr);
        // ALSA stays loaded, as OpenAL leaves it: what it keeps of its
        // configuration is freed with the process, not by an unload
    }
    // A copy would put the handler back when it is destroyed, while the original still needs
    // silence.
    QuietDeviceSearch(const QuietDeviceSearch&) = delete;
    QuietDeviceSearch& operator=(const QuietDeviceSearch&) = delete;

private:
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetHandler = int (*)(Handler);
    static void silent(const char*, int, const char*, int, const char*, ...) {}
    SetHandler set_handler_ = nullptr;
};

} // namespace

AudioOutput::AudioOutput(std::unique_ptr<Device> device) : device_(std::move(device)) {}

// Defined here because the unique_ptr can delete a Device only where that type is complete.
AudioOutput::~AudioOutput() = default;

std::unique_ptr<AudioOutput> AudioOutput::open_system() {
    auto device = std::make_unique<Device>();
    {
        // The inner scope ends right after the open, so messages are silenced for the search
        // alone.
        const QuietDeviceSearch quiet;
        device->device = alcOpenDevice(nullptr);
    }
    if (device->device == nullptr) {
        show_debug_message("audio: no sound device, so the game plays silent");
        return nullptr;
    }
    device->context = alcCreateContext(device->device, nullptr);
    // On failure the local Device is destroyed and closes what was opened.
    if (device->context == nullptr || alcMakeContextCurrent(device->context) != ALC_TRUE)
        return nullptr;
    // The constructor is private, which make_unique cannot reach.
    return std::unique_ptr<AudioOutput>(new AudioOutput(std::move(device)));
}

std::unique_ptr<AudioOutput> AudioOutput::open_loopback(int rate) {
    if (alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback") != ALC_TRUE)
        return nullptr;
    // These functions belong to an extension, so they are looked up at run time; the null device
    // asks for them before any device exists.
    auto open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    auto supported = reinterpret_cast<LPALCISRENDERFORMATSUPPORTEDSOFT>(
        alcGetProcAddress(nullptr, "alcIsRenderFormatSupportedSOFT"));
    auto device = std::make_unique<Device>();
    device->loopback = true;
    device->render_samples =
        reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
    if (open == nullptr || supported == nullptr || device->render_samples == nullptr)
        return nullptr;
    device->device = open(nullptr);
    if (device->device == nullptr)
        return nullptr;
    // A rate the renderer cannot produce ends here with null, before a context is made.
    if (supported(device->device, rate, ALC_STEREO_SOFT, ALC_FLOAT_SOFT) != ALC_TRUE)
        return nullptr;
    // Key and value pairs closed by a zero. Stereo float must agree with render(), which reserves
    // two floats per frame.
    const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT,
                                 ALC_STEREO_SOFT,
                                 ALC_FORMAT_TYPE_SOFT,
                                 ALC_FLOAT_SOFT,
                                 ALC_FREQUENCY,
                                 rate,
                                 ALC_HRTF_SOFT,
                                 ALC_FALSE,
                                 ALC_OUTPUT_LIMITER_SOFT,
                                 ALC_FALSE,
                                 0};
    device->context = alcCreateContext(device->device, attributes);
    if (device->context == nullptr || alcMakeContextCurrent(device->context) != ALC_TRUE)
        return nullptr;
    return std::unique_ptr<AudioOutput>(new AudioOutput(std::move(device)));
}

unsigned AudioOutput::make_buffer(const std::vector<std::int16_t>& samples, int rate) {
    // OpenAL keeps an error until it is read, so this discards an older one that would otherwise
    // be blamed on the call below.
    alGetError();
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    if (alGetError() != AL_NO_ERROR)
        return 0;
    // The size is in bytes: 48000 mono samples are 96000 bytes. OpenAL copies them, so the vector
    // need not outlive the call.
    alBufferData(buffer, AL_FORMAT_MONO16, samples.data(), static_cast<ALsizei>(samples.size() * sizeof(std::int16_t)),
                 rate);
    // The buffer exists but has no data and is not listed yet, so it has to be deleted here.
    if (alGetError() != AL_NO_ERROR) {
        alDeleteBuffers(1, &buffer);
        return 0;
    }
    device_->buffers.push_back(buffer);
    return buffer;
}

unsigned AudioOutput::make_source() {
    alGetError();
    ALuint source = 0;
    alGenSources(1, &source);
    if (alGetError() != AL_NO_ERROR)
        return 0;
    device_->sources.push_back(source);
    return source;
}

// A source that is not listed, such as 0 or one already freed, is ignored. Taking it off the list
// keeps the destructor from deleting it a second time.
void AudioOutput::free_source(unsigned source) {
    auto& sources = device_->sources;
    auto it = std::find(sources.begin(), sources.end(), source);
    if (it == sources.end())
        return;
    sources.erase(it);
    alSourceStop(source);
    alDeleteSources(1, &source);
}

void AudioOutput::set_falloff_model(int model) {
    // A model matching no case, including no falloff, leaves distance without effect on the gain.
    ALenum al_model = AL_NONE;
    switch (model) {
    case audio_falloff_inverse_distance: al_model = AL_INVERSE_DISTANCE; break;
    case audio_falloff_inverse_distance_clamped: al_model = AL_INVERSE_DISTANCE_CLAMPED; break;
    case audio_falloff_linear_distance: al_model = AL_LINEAR_DISTANCE; break;
    case audio_falloff_linear_distance_clamped: al_model = AL_LINEAR_DISTANCE_CLAMPED; break;
    case audio_falloff_exponent_distance: al_model = AL_EXPONENT_DISTANCE; break;
    case audio_falloff_exponent_distance_clamped: al_model = AL_EXPONENT_DISTANCE_CLAMPED; break;
    default: break;
    }
    alDistanceModel(al_model);
}

void AudioOutput::set_listener(double x, double y, double z, double look_x, double look_y, double look_z, double up_x,
                               double up_y, double up_z) {
    alListener3f(AL_POSITION, static_cast<ALfloat>(x), mirrored_y(y), static_cast<ALfloat>(z));
    // OpenAL takes the facing direction first, then up. With facing (1, 0, 0) and up (0, 0, 1) the
    // room's right is (0, 1, 0) and OpenAL's is (0, -1, 0); a sound at y = 5 is passed as y = -5
    // and so stays on the right.
    const ALfloat orientation[] = {static_cast<ALfloat>(look_x), mirrored_y(look_y), static_cast<ALfloat>(look_z),
                                   static_cast<ALfloat>(up_x),   mirrored_y(up_y),   static_cast<ALfloat>(up_z)};
    alListenerfv(AL_ORIENTATION, orientation);
}

void AudioOutput::place_source(unsigned source, bool positioned, double x, double y, double z, double ref, double max,
                               double factor) {
    // Relative to the listener, the origin is the listener's own place, so the sound follows it; a
    // rolloff of 0 switches off attenuation under any distance model.
    if (!positioned) {
        alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
        alSource3f(source, AL_POSITION, 0.0f, 0.0f, 0.0f);
        alSourcef(source, AL_ROLLOFF_FACTOR, 0.0f);
        return;
    }
    alSourcei(source, AL_SOURCE_RELATIVE, AL_FALSE);
    alSource3f(source, AL_POSITION, static_cast<ALfloat>(x), mirrored_y(y), static_cast<ALfloat>(z));
    // OpenAL refuses negative distances and factors, leaving the source's
    // last values: the falloff formula is kept for what it accepts
    alSourcef(source, AL_REFERENCE_DISTANCE, static_cast<ALfloat>(std::max(ref, 0.0)));
    alSourcef(source, AL_MAX_DISTANCE, static_cast<ALfloat>(std::max(max, 0.0)));
    alSourcef(source, AL_ROLLOFF_FACTOR, static_cast<ALfloat>(std::max(factor, 0.0)));
}

void AudioOutput::set_pitch(unsigned source, double pitch) { alSourcef(source, AL_PITCH, static_cast<ALfloat>(pitch)); }

// OpenAL refuses to change the buffer of a playing source, so the source must be new or stopped
// here. Buffer 0 means no buffer, and the source then has nothing to play.
void AudioOutput::play(unsigned source, unsigned buffer, bool loop) {
    alSourcei(source, AL_BUFFER, static_cast<ALint>(buffer));
    alSourcei(source, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
    alSourcePlay(source);
}

bool AudioOutput::render(std::vector<float>& out, int frames) {
    if (!device_->loopback)
        return false;
    // Two floats per frame, so 3 frames give 6 values. A zero or negative count gives an empty
    // vector and still returns true on a loopback device.
    out.assign(static_cast<std::size_t>(std::max(frames, 0)) * 2, 0.0f);
    if (frames > 0)
        device_->render_samples(device_->device, out.data(), frames);
    return true;
}

} // namespace gm::detail
