#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/audio/audio.hpp"
#include "engine/audio/audio_testing.hpp"
#include "engine/audio/wav_file.hpp"
#include "engine/engine_shutdown.hpp"
#include "engine/platform/events.hpp"
#include "engine/platform/frame_clock.hpp"

// Every test starts from a fresh engine with the frame clock on a fixed
// step of 10 ms, and two sounds: 0 "SndTone" (a 1 s, 441 Hz sine at 44100
// per second) and 1 "SndClick" (0.1 s). The device is chosen per test; a
// system device is OpenAL Soft's null backend, so nothing depends on the
// machine's sound hardware.
class AudioTest : public ::testing::Test {
protected:
    static constexpr int rate = 44100;
    static constexpr std::int64_t step_us = 10000;

    void SetUp() override {
        // read by OpenAL Soft once, at its first call in the process
        setenv("ALSOFT_DRIVERS", "null", 1);
        gm::engine_shutdown();
        gm::platform_set_fixed_step_us(step_us);
        folder_ =
            std::filesystem::temp_directory_path() / ("qirno_audio_" + std::to_string(::getpid()) + "_" +
                                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder_);
        gm::detail::audio_sounds_set({{0, "SndTone", write_wav("tone.wav", sine(441.0, rate, rate))},
                                      {1, "SndClick", write_wav("click.wav", sine(441.0, rate / 10, rate))}});
    }
    void TearDown() override {
        gm::engine_shutdown();
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }

    static std::vector<std::int16_t> sine(double hz, int count, int at_rate) {
        std::vector<std::int16_t> samples(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i)
            samples[static_cast<std::size_t>(i)] =
                static_cast<std::int16_t>(std::lround(16000.0 * std::sin(2.0 * M_PI * hz * i / at_rate)));
        return samples;
    }
    std::string write_wav(const std::string& name, const std::vector<std::int16_t>& samples, int at_rate = rate) {
        return write_bytes(name, gm::detail::wav_encode(samples, at_rate));
    }
    std::string write_bytes(const std::string& name, const std::vector<std::uint8_t>& bytes) {
        const std::string path = (folder_ / name).string();
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return path;
    }
    // Advances the game clock by `frames` steps.
    static void run_frames(int frames) {
        for (int i = 0; i < frames; ++i) gm::platform_pump_events();
    }

    std::filesystem::path folder_;
};
