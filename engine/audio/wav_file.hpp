#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace gm::detail {

// The samples of a mono WAV file.
struct WavSound {
    int rate = 0;
    std::vector<std::int16_t> samples;
};

// Reads uncompressed PCM WAV data, 8 or 16 bits per sample, one channel
// (sound is positioned in the room, which only a single channel can be).
// Every size is checked against the bytes there; a file that is not such
// WAV data is a gm::Error naming `what` and the fault. 8-bit samples are
// widened to 16 bits.
WavSound wav_decode(const std::vector<std::uint8_t>& bytes, const std::string& what);
// The file's sound, decoded as wav_decode does; a file that cannot be read,
// or holds more than asset_media_bytes_max bytes (refused before a byte of it
// is read), is a gm::Error naming it.
WavSound wav_read_file(const std::string& path);

// 16-bit mono PCM WAV data of `samples` at `rate` (tests and generated sounds).
std::vector<std::uint8_t> wav_encode(const std::vector<std::int16_t>& samples, int rate);

} // namespace gm::detail
