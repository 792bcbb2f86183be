/*
 * Converts between mono PCM WAV bytes and 16-bit samples, working on byte vectors in memory.
 * wav_decode walks the chunk list first, noting the format fields and where the sample bytes lie,
 * and judges them only after the walk, so the two chunks may come in either order. wav_read_file
 * puts a size-capped file read in front of it, and wav_encode goes the other way with a 44-byte
 * header. The small helpers handle little-endian fields byte by byte, whatever the machine's own
 * order, and leave bounds to their callers.
 */
#include "engine/audio/wav_file.hpp"

#include <cstring>
#include <new>

#include "engine/core/asset_files.hpp"
#include "engine/core/error.hpp"
#include "engine/core/regular_file.hpp"

namespace gm::detail {
namespace {

// The caller must know that at + 3 lies inside b. Each byte is widened to unsigned 32 bits before
// its shift, since a byte promoted to int and shifted by 24 could reach the sign bit. The bytes 44
// AC 00 00 give 0xAC44, which is 44100.
std::uint32_t u32_at(const std::vector<std::uint8_t>& b, std::size_t at) {
    return static_cast<std::uint32_t>(b[at]) | static_cast<std::uint32_t>(b[at + 1]) << 8 |
           static_cast<std::uint32_t>(b[at + 2]) << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

std::uint16_t u16_at(const std::vector<std::uint8_t>& b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8);
}

bool tag_at(const std::vector<std::uint8_t>& b, std::size_t at, const char* tag) {
    return std::memcmp(b.data() + at, tag, 4) == 0;
}

void put_u32(std::vector<std::uint8_t>& b, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

void put_u16(std::vector<std::uint8_t>& b, std::uint16_t v) {
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}

void put_tag(std::vector<std::uint8_t>& b, const char* tag) {
    // byte by byte: GCC 12 takes a ranged insert into the reserved vector for
    // a write past its end
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(tag[i]));
}

} // namespace

WavSound wav_decode(const std::vector<std::uint8_t>& bytes, const std::string& what) {
    auto fail = [&](const std::string& fault) { return Error("sound " + what + ": " + fault); };
    // The length test must come first, as the tag reads at 0 and 8 have no check of their own.
    if (bytes.size() < 12 || !tag_at(bytes, 0, "RIFF") || !tag_at(bytes, 8, "WAVE"))
        throw fail("not a RIFF WAVE file");
    int channels = 0, bits = 0, rate = 0;
    bool have_format = false;
    const std::uint8_t* data = nullptr;
    std::size_t data_size = 0;
    // chunks follow one another, each padded to an even size
    std::size_t at = 12;
    // A chunk header takes 8 bytes, so up to 7 stray bytes at the end just stop the walk.
    while (at + 8 <= bytes.size()) {
        const std::uint32_t size = u32_at(bytes, at + 4);
        const std::size_t body = at + 8;
        // The loop condition keeps body at or below bytes.size(), so this subtraction cannot wrap,
        // while body + size could where size_t has 32 bits.
        if (size > bytes.size() - body)
            throw fail("chunk at byte " + std::to_string(at) + " claims " + std::to_string(size) + " bytes, only " +
                       std::to_string(bytes.size() - body) + " left");
        if (tag_at(bytes, at, "fmt ")) {
            if (size < 16)
                throw fail("format chunk of " + std::to_string(size) + " bytes, needs 16");
            const std::uint16_t format = u16_at(bytes, body);
            if (format != 1)
                throw fail("format " + std::to_string(format) + " is not uncompressed PCM (1)");
            channels = u16_at(bytes, body + 2);
            // A rate beyond the int range turns negative here and is refused by the range test
            // after the walk.
            rate = static_cast<int>(u32_at(bytes, body + 4));
            bits = u16_at(bytes, body + 14);
            have_format = true;
        } else if (tag_at(bytes, at, "data")) {
            data = bytes.data() + body;
            data_size = size;
        }
        // A chunk of 5 bytes with its body at 44 puts the next header at 44 + 5 + 1 = 50. If the
        // pad byte is missing at the end of the file, at lands one past the end and the loop
        // stops.
        at = body + size + (size & 1u);
    }
    if (!have_format)
        throw fail("no format chunk");
    // An empty data chunk still sets the pointer, so it passes here and gives a sound with no
    // samples.
    if (data == nullptr)
        throw fail("no data chunk");
    if (channels != 1)
        throw fail(std::to_string(channels) + " channels; positioned sound needs one (mono)");
    if (bits != 8 && bits != 16)
        throw fail(std::to_string(bits) + " bits per sample; 8 or 16 are read");
    if (rate <= 0 || rate > 384000)
        throw fail("sample rate " + std::to_string(rate) + " out of range");
    WavSound sound;
    sound.rate = rate;
    if (bits == 8) {
        sound.samples.resize(data_size);
        // 8-bit samples are unsigned around 128: 0 becomes -32768, 128 becomes 0 and 255 becomes
        // 32512.
        for (std::size_t i = 0; i < data_size; ++i)
            sound.samples[i] = static_cast<std::int16_t>((static_cast<int>(data[i]) - 128) * 256);
    } else {
        if (data_size % 2 != 0)
            throw fail("16-bit data of odd size " + std::to_string(data_size));
        sound.samples.resize(data_size / 2);
        // The two bytes make an int from 0 to 65535, and the cast folds the upper half to negative
        // values: FF FF is 65535 and becomes -1.
        for (std::size_t i = 0; i < sound.samples.size(); ++i)
            sound.samples[i] = static_cast<std::int16_t>(data[2 * i] | data[2 * i + 1] << 8);
    }
    return sound;
}

WavSound wav_read_file(const std::string& path) {
    std::vector<std::uint8_t> bytes;
    if (const ReadFault fault = read_regular_file_within(path, bytes, asset_media_bytes_max);
        fault == ReadFault::unreadable)
        throw Error("sound " + path + ": cannot be read");
    else if (fault == ReadFault::too_large)
        throw Error("sound " + path + ": holds more than the " + std::to_string(asset_media_bytes_max) +
                    " bytes a read takes");
    else if (fault != ReadFault::none)
        throw Error("sound " + path + ": cannot be opened: it " + read_fault_text(fault));
    // Widened 8-bit samples take twice the space of their bytes, so this allocation can fail even
    // after the file itself was held in memory.
    try {
        return wav_decode(bytes, path);
    } catch (const std::bad_alloc&) {
        throw Error("sound " + path + ": its samples do not fit in memory");
    }
}

std::vector<std::uint8_t> wav_encode(const std::vector<std::int16_t>& samples, int rate) {
    const auto data_size = static_cast<std::uint32_t>(samples.size() * 2);
    std::vector<std::uint8_t> b;
    b.reserve(44 + data_size);
    put_tag(b, "RIFF");
    // The RIFF size leaves out its own first 8 bytes: 100 samples make 200 data bytes, a field of
    // 236 and 244 bytes in all.
    put_u32(b, 36 + data_size);
    put_tag(b, "WAVE");
    put_tag(b, "fmt ");
    put_u32(b, 16);
    put_u16(b, 1); // PCM
    put_u16(b, 1); // mono
    put_u32(b, static_cast<std::uint32_t>(rate));
    // Bytes per second, then bytes per sample frame and bits per sample: one channel of two bytes.
    put_u32(b, static_cast<std::uint32_t>(rate) * 2);
    put_u16(b, 2);
    put_u16(b, 16);
    put_tag(b, "data");
    put_u32(b, data_size);
    for (std::int16_t s : samples) put_u16(b, static_cast<std::uint16_t>(s));
    if (data_size & 1u)
        b.push_back(0);
    return b;
}

} // namespace gm::detail
