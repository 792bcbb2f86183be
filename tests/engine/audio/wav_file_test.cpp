#include "tests/engine/audio/audio_fixture.hpp"

#include "engine/core/asset_manifest.hpp"
#include "engine/core/error.hpp"

namespace {

using Bytes = std::vector<std::uint8_t>;

// A WAV file's bytes with one field of the format chunk changed.
Bytes with_u16(Bytes bytes, std::size_t at, std::uint16_t value) {
    bytes[at] = static_cast<std::uint8_t>(value);
    bytes[at + 1] = static_cast<std::uint8_t>(value >> 8);
    return bytes;
}

// 8-bit mono WAV data: unsigned samples, 128 the silence.
Bytes eight_bit(const std::vector<std::uint8_t>& samples) {
    Bytes b = with_u16(with_u16(gm::detail::wav_encode({}, 8000), 32, 1), 34, 8);
    b[40] = static_cast<std::uint8_t>(samples.size());
    b.insert(b.end(), samples.begin(), samples.end());
    if (samples.size() % 2 != 0)
        b.push_back(0);
    return b;
}

// The message of the gm::Error `call` throws, empty when it throws none.
template <typename Call>
std::string error_of(Call call) {
    try {
        call();
    } catch (const gm::Error& e) {
        return e.what();
    }
    return "";
}

TEST(WavFile, ReadsWhatItWritesAndWidensEightBits) {
    const std::vector<std::int16_t> samples = {0, 1, -1, 32767, -32768, 1234};
    const gm::detail::WavSound back = gm::detail::wav_decode(gm::detail::wav_encode(samples, 22050), "round trip");
    EXPECT_EQ(back.rate, 22050);
    EXPECT_EQ(back.samples, samples);

    const gm::detail::WavSound wide = gm::detail::wav_decode(eight_bit({128, 255, 0}), "8 bit");
    EXPECT_EQ(wide.rate, 8000);
    EXPECT_EQ(wide.samples, (std::vector<std::int16_t>{0, 127 * 256, -128 * 256}));

    // chunks it does not know are skipped, with their padding byte
    Bytes listed = gm::detail::wav_encode(samples, 22050);
    const Bytes extra = {'L', 'I', 'S', 'T', 3, 0, 0, 0, 'a', 'b', 'c', 0};
    listed.insert(listed.begin() + 12, extra.begin(), extra.end());
    EXPECT_EQ(gm::detail::wav_decode(listed, "with a list chunk").samples, samples);
}

TEST(WavFile, RefusesWhatItCannotPlay) {
    const Bytes good = gm::detail::wav_encode({1, 2, 3, 4}, 44100);
    Bytes no_data = good;
    no_data[36] = 'x';
    Bytes long_data = good;
    long_data[40] = 200;
    Bytes odd = good;
    odd[40] = 7;
    odd.push_back(0);
    const struct {
        const char* label;
        Bytes bytes;
        const char* fault;
    } cases[] = {
        {"empty", {}, "not a RIFF WAVE file"},
        {"header only", Bytes(good.begin(), good.begin() + 12), "no format chunk"},
        {"wrong magic", with_u16(good, 8, 0x4141), "not a RIFF WAVE file"},
        {"compressed", with_u16(good, 20, 3), "format 3 is not uncompressed PCM (1)"},
        {"stereo", with_u16(good, 22, 2), "2 channels; positioned sound needs one (mono)"},
        {"24 bits", with_u16(good, 34, 24), "24 bits per sample; 8 or 16 are read"},
        {"rate 0", with_u16(with_u16(good, 24, 0), 26, 0), "sample rate 0 out of range"},
        {"no data chunk", no_data, "no data chunk"},
        {"data past the end", long_data, "claims 200 bytes, only 8 left"},
        {"odd 16-bit data", odd, "16-bit data of odd size 7"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string message = error_of([&] { gm::detail::wav_decode(c.bytes, "case"); });
        EXPECT_NE(message.find(c.fault), std::string::npos) << message;
        EXPECT_EQ(message.rfind("sound case: ", 0), 0u) << message;
    }
    // every truncation is refused or reads fewer samples, never past the end
    for (std::size_t size = 0; size < good.size(); ++size) {
        SCOPED_TRACE(size);
        Bytes cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(size));
        cut.shrink_to_fit();
        EXPECT_THROW(gm::detail::wav_decode(cut, "cut"), gm::Error);
    }
}

using SoundAssetTest = AudioTest;

// A sound whose file is refused stays unplayable, and says why, each time.
TEST_F(SoundAssetTest, ABadFileIsAnErrorNamingIt) {
    gm::detail::audio_use_device(gm::detail::AudioDeviceChoice::none);
    const std::string stereo = write_bytes("stereo.wav", with_u16(gm::detail::wav_encode({1, 2}, rate), 22, 2));
    gm::detail::audio_sounds_set({{0, "SndStereo", stereo}, {2, "SndMissing", (folder_ / "none.wav").string()}});
    for (int attempt = 0; attempt < 2; ++attempt) {
        SCOPED_TRACE(attempt);
        const std::string message = error_of([] { gm::audio_play_sound(0, 1, false); });
        EXPECT_NE(message.find(stereo + ": 2 channels"), std::string::npos) << message;
        EXPECT_NE(error_of([] { gm::audio_play_sound_at(2, 0, 0, 0, 1, 2, 1, false, 1); }).find("cannot be opened"),
                  std::string::npos);
    }
    EXPECT_FALSE(gm::audio_exists(1));
    EXPECT_TRUE(gm::audio_exists(2));
    EXPECT_THROW(gm::detail::audio_sounds_set({{0, "A", stereo}, {0, "B", stereo}}), gm::Error);
    EXPECT_THROW(gm::detail::audio_sounds_set({{-1, "A", stereo}}), gm::Error);
}

// A sound file that is a device, not a file, is refused before it is read:
// /dev/zero would be read without end.
TEST_F(SoundAssetTest, OnlyARegularFileIsRead) {
    gm::detail::audio_use_device(gm::detail::AudioDeviceChoice::none);
    const std::filesystem::path zero = folder_ / "zero.wav";
    std::filesystem::create_symlink("/dev/zero", zero);
    gm::detail::audio_sounds_set({{0, "SndZero", zero.string()}});
    const std::string message = error_of([] { gm::audio_play_sound(0, 1, false); });
    EXPECT_NE(message.find(zero.string() + " cannot be opened: it is not a regular file"), std::string::npos)
        << message;
}

} // namespace

namespace {

// The sound assets of the game data come from the asset manifest: here the
// tests' own, added on top of the library's.
TEST(SoundAssets, TheManifestsSoundsArePlayable) {
    gm::engine_shutdown();
    gm::detail::audio_use_device(gm::detail::AudioDeviceChoice::none);
    gm::asset_manifest_add(gm::data_directory() + "/tests/assets.json");
    EXPECT_EQ(gm::audio_get_name(27), "SndTestTone");
    EXPECT_DOUBLE_EQ(gm::audio_sound_length(27), 0.2);
    EXPECT_TRUE(gm::audio_is_playing(gm::audio_play_sound(27, 1, false)));
    gm::engine_shutdown();
}

} // namespace
