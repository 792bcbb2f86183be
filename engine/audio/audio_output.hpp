#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace gm::detail {

// The one place that speaks OpenAL: a device with its context, and the
// buffers and sources made on it, all freed with it. Positions and
// directions are the room's; the output mirrors them into OpenAL's
// right-handed space, where the room's right (cross(up, facing)) would
// otherwise come out on the left.
class AudioOutput {
public:
    // The system's default device, or null when none can be opened.
    static std::unique_ptr<AudioOutput> open_system();
    // A device that plays into memory, rendered on demand by render(): stereo
    // 32-bit float at `rate`, without HRTF or limiter, so what it gives
    // depends only on the calls made. Null when OpenAL lacks loopback devices.
    static std::unique_ptr<AudioOutput> open_loopback(int rate);

    ~AudioOutput();
    AudioOutput(const AudioOutput&) = delete;
    AudioOutput& operator=(const AudioOutput&) = delete;

    // 0 when the device refuses (out of memory); the voice then plays silently.
    unsigned make_buffer(const std::vector<std::int16_t>& samples, int rate);
    unsigned make_source();
    void free_source(unsigned source);

    // One of the audio_falloff_* models.
    void set_falloff_model(int model);
    void set_listener(double x, double y, double z, double look_x, double look_y, double look_z, double up_x,
                      double up_y, double up_z);
    // A source at (x, y, z) with the falloff's distances and factor, or
    // relative to the listener at its place without falloff.
    void place_source(unsigned source, bool positioned, double x, double y, double z, double ref, double max,
                      double factor);
    void set_pitch(unsigned source, double pitch);
    void play(unsigned source, unsigned buffer, bool loop);

    // Loopback only: writes `frames` stereo frames (left, right, ...) into
    // `out`, which it resizes. False on a device that is not a loopback.
    bool render(std::vector<float>& out, int frames);

private:
    struct Device;
    explicit AudioOutput(std::unique_ptr<Device> device);
    std::unique_ptr<Device> device_;
};

} // namespace gm::detail
