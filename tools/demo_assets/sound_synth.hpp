#pragma once

// The demo's 27 sounds, synthesised by role under a seed per sound: mono,
// 16-bit, 44100 Hz, a few hundred milliseconds each.

#include <cstdint>
#include <string>
#include <vector>

namespace demo_assets {

enum class SoundRole { FleshHit, Gunshot, ShellClink, Footstep, SwingMiss, Punch };

struct SoundAsset {
    int index = -1;
    SoundRole role = SoundRole::FleshHit;
    std::string name;
    // relative to the data folder
    std::string file;
};

inline constexpr int sound_rate = 44100;

// Indices 0 to 26 in order.
std::vector<SoundAsset> sound_assets();
// The samples of one sound; the same for the same asset on every run.
std::vector<std::int16_t> sound_synthesise(const SoundAsset& asset);

void sound_synth_write(const std::string& dataDir);

} // namespace demo_assets
