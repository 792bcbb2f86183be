// Feeds arbitrary bytes to the WAV reader of the sound assets. What it
// refuses it refuses with a gm::Error; what it accepts holds no more samples
// than the bytes could carry, and writing it and reading it back gives the
// same rate and samples.

#include "engine/audio/wav_file.hpp"
#include "engine/core/error.hpp"

#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::uint8_t> bytes(data, data + size);
    gm::detail::WavSound sound;
    try {
        sound = gm::detail::wav_decode(bytes, "fuzz");
    } catch (const gm::Error&) {
        return 0;
    }
    if (sound.samples.size() > size || sound.rate <= 0)
        std::abort();
    const gm::detail::WavSound back =
        gm::detail::wav_decode(gm::detail::wav_encode(sound.samples, sound.rate), "again");
    if (back.rate != sound.rate || back.samples != sound.samples)
        std::abort();
    return 0;
}
