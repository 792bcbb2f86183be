/*
 * Builds the demo's sounds from filtered noise and decaying sines. The catalogue gives each index
 * a role and a file name; synthesis seeds a generator from the index, runs the generator function
 * for that role to get a wave of doubles, then levels, fades and rounds it to 16-bit samples. The
 * writer joins the two and stores one WAV per entry. The functions share one random stream within
 * a sound, so adding, removing or reordering a draw changes all that follows in that sound.
 */
#include "tools/demo_assets/sound_synth.hpp"

#include "tools/demo_assets/prop_output.hpp"

#include "engine/audio/wav_file.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

namespace demo_assets {

namespace {

constexpr double pi = std::numbers::pi;

// The default takes in ten of the 27 indices, 8, 10 and 12 among them, and also any number out of
// range, so a new index becomes a footstep unless it gets a case here.
SoundRole role_of(int index) {
    switch (index) {
    case 0:
    case 1: return SoundRole::FleshHit;
    case 2:
    case 4:
    case 9:
    case 20:
    case 26: return SoundRole::Gunshot;
    case 3:
    case 5:
    case 6:
    case 7:
    case 16:
    case 17:
    case 24:
    case 25: return SoundRole::ShellClink;
    case 11: return SoundRole::SwingMiss;
    case 22: return SoundRole::Punch;
    default: return SoundRole::Footstep;
    }
}

const char* role_name(SoundRole role) {
    switch (role) {
    case SoundRole::FleshHit: return "Hit";
    case SoundRole::Gunshot: return "Gunshot";
    case SoundRole::ShellClink: return "Shell";
    case SoundRole::Footstep: return "Footstep";
    case SoundRole::SwingMiss: return "Swing";
    case SoundRole::Punch: return "Punch";
    }
    // Reached only by a value outside the enumerators, since the switch returns for each of them.
    return "Sound";
}

// One-pole low pass; `cutoff` in Hz.
class LowPass {
public:
    explicit LowPass(double cutoff) { set(cutoff); }
    // Turns the cutoff into the share of the gap to the input closed per sample: 180 Hz gives
    // about 0.025, 6000 Hz about 0.57. The output y_ is left alone, so the cutoff can move during
    // a sound without a jump.
    void set(double cutoff) { k_ = 1.0 - std::exp(-2.0 * pi * cutoff / sound_rate); }
    // Advances the filter by one sample, so call it exactly once per sample and in order.
    double operator()(double x) { return y_ += k_ * (x - y_); }

private:
    double k_ = 0.0, y_ = 0.0;
};

// State-variable band pass; `centre` in Hz, `q` its sharpness.
class BandPass {
public:
    double operator()(double x, double centre, double q) {
        // The centre is capped at a sixth of the rate, 7350 Hz, where f reaches 2 * sin(pi / 6) =
        // 1; larger values push this recursion towards instability.
        const double f = 2.0 * std::sin(pi * std::min(centre, sound_rate / 6.0) / sound_rate);
        // The order matters: low takes the previous band, high takes the new low, and band then
        // takes the new high.
        low_ += f * band_;
        const double high = x - low_ - band_ / q;
        band_ += f * high;
        return band_;
    }

private:
    double low_ = 0.0, band_ = 0.0;
};

std::vector<double> silence(double seconds) {
    return std::vector<double>(static_cast<std::size_t>(seconds * sound_rate), 0.0);
}

double noise(PropRandom& random) { return random.range(-1.0, 1.0); }

std::vector<double> flesh_hit(PropRandom& random) {
    auto out = silence(0.26);
    LowPass body(random.range(500, 800));
    const double pitch = random.range(70, 110);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / sound_rate;
        // The phase pitch * t * (1 - t) makes the frequency fall as pitch * (1 - 2t): a 100 Hz
        // thump has sunk to 48 Hz at the end of its 0.26 s.
        const double thump = std::sin(2 * pi * pitch * t * (1.0 - t)) * std::exp(-t * 22.0);
        out[i] = body(noise(random)) * 2.5 * std::exp(-t * 30.0) + thump;
    }
    return out;
}

std::vector<double> gunshot(PropRandom& random) {
    auto out = silence(0.5);
    LowPass crack(6000), boom(180);
    const double decay = random.range(9, 14);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / sound_rate;
        // Sweeps the noise from bright to dull: the cutoff is 6300 Hz at t = 0 and about 315 Hz at
        // 0.5 s. It replaces the constructor's 6000 before the first sample is filtered.
        crack.set(6000.0 * std::exp(-t * 12.0) + 300.0);
        // One draw feeds both filters, so crack and boom are shaped from the same noise.
        const double n = noise(random);
        // Rises from zero over the first millisecond, about 44 samples, so the shot does not begin
        // with a step.
        const double attack = std::min(1.0, t / 0.001);
        out[i] = attack * (crack(n) * std::exp(-t * decay) + boom(n) * 4.0 * std::exp(-t * 6.0));
    }
    return out;
}

std::vector<double> shell_clink(PropRandom& random) {
    auto out = silence(0.32);
    // a few inharmonic partials, struck twice as the case bounces
    double partials[4];
    for (double& p : partials) p = random.range(2500, 7000);
    const double bounce = random.range(0.07, 0.14);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / sound_rate;
        double s = 0.0;
        for (double strike : {0.0, bounce}) {
            if (t < strike)
                continue;
            // Time since this strike, so the second one starts its sines at phase zero and enters
            // without a click.
            const double local = t - strike;
            // The exact comparison holds because the first strike is the literal 0.0 and bounce is
            // drawn from 0.07 upwards.
            const double level = strike == 0.0 ? 1.0 : 0.45;
            // Later partials are weaker and die sooner: levels 1, 1/2, 1/3, 1/4 with decay rates
            // 25, 35, 45, 55.
            for (int k = 0; k < 4; ++k)
                s += level * std::sin(2 * pi * partials[k] * local) * std::exp(-local * (25.0 + 10.0 * k)) / (k + 1);
        }
        out[i] = s;
    }
    return out;
}

std::vector<double> footstep(PropRandom& random) {
    auto out = silence(0.2);
    LowPass soft(random.range(400, 900));
    const double scuff = random.range(0.01, 0.03);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / sound_rate;
        const double heel = std::exp(-t * 45.0);
        // The toe lands 50 to 70 ms in. With scuff = 0.02 it enters at 60 ms with level 0.6, when
        // the heel is down to about 0.07.
        const double toe = t > scuff + 0.04 ? 0.6 * std::exp(-(t - scuff - 0.04) * 55.0) : 0.0;
        out[i] = soft(noise(random)) * (heel + toe) * 3.0;
    }
    return out;
}

std::vector<double> swing_miss(PropRandom& random) {
    auto out = silence(0.34);
    BandPass whoosh;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / sound_rate;
        // The 0.34 must match the length given to silence above, so that phase runs from 0 to 1
        // and the envelope closes at the end. The centre climbs from 400 Hz to 2000 Hz halfway and
        // falls back.
        const double phase = t / 0.34;
        const double envelope = std::sin(pi * phase) * std::sin(pi * phase);
        out[i] = whoosh(noise(random), 400.0 + 1600.0 * std::sin(pi * phase), 3.0) * envelope;
    }
    return out;
}

std::vector<double> punch(PropRandom& random) {
    // Starts from a whole flesh hit, which uses up its draws first, and adds a brighter click that
    // is down to about a tenth after 20 ms.
    auto out = flesh_hit(random);
    LowPass click(3000);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / sound_rate;
        out[i] += click(noise(random)) * 1.5 * std::exp(-t * 120.0);
    }
    return out;
}

} // namespace

std::vector<SoundAsset> sound_assets() {
    std::vector<SoundAsset> all;
    // One counter per role, indexed by the enumerator's value; a seventh role needs a larger
    // array. Numbering follows index order: 2 is SndGunshot0, 3 is SndShell0, 4 is SndGunshot1.
    // Changing one index's role can therefore rename later sounds and their files.
    int count[6] = {};
    for (int index = 0; index <= 26; ++index) {
        SoundAsset a;
        a.index = index;
        a.role = role_of(index);
        char name[64];
        std::snprintf(name, sizeof name, "Snd%s%d", role_name(a.role), count[static_cast<int>(a.role)]++);
        a.name = name;
        a.file = "Sounds/" + a.name + ".wav";
        all.push_back(a);
    }
    return all;
}

std::vector<std::int16_t> sound_synthesise(const SoundAsset& asset) {
    PropRandom random(0x50a0d000ULL + static_cast<std::uint64_t>(asset.index));
    std::vector<double> wave;
    switch (asset.role) {
    case SoundRole::FleshHit: wave = flesh_hit(random); break;
    case SoundRole::Gunshot: wave = gunshot(random); break;
    case SoundRole::ShellClink: wave = shell_clink(random); break;
    case SoundRole::Footstep: wave = footstep(random); break;
    case SoundRole::SwingMiss: wave = swing_miss(random); break;
    case SoundRole::Punch: wave = punch(random); break;
    }
    // every sound peaks at the same level; its last 5 ms fade to silence
    double peak = 1e-9;
    for (double s : wave) peak = std::max(peak, std::abs(s));
    // Integer division: 220 samples.
    const std::size_t fade = sound_rate / 200;
    std::vector<std::int16_t> samples(wave.size());
    for (std::size_t i = 0; i < wave.size(); ++i) {
        // Adding fade to i, instead of taking it from the unsigned size, avoids wrap-around for a
        // wave shorter than the fade. The factor goes from 219/220 down to exactly 0 on the last
        // sample.
        const double tail = i + fade >= wave.size() ? static_cast<double>(wave.size() - 1 - i) / fade : 1.0;
        // Dividing by the peak bounds the wave to -1..1, so the result stays within about 26214
        // and fits 16 bits.
        samples[i] = static_cast<std::int16_t>(std::lround(wave[i] / peak * 0.8 * tail * 32767.0));
    }
    return samples;
}

void sound_synth_write(const std::string& dataDir) {
    for (const SoundAsset& a : sound_assets())
        prop_write_file(dataDir, a.file, gm::detail::wav_encode(sound_synthesise(a), sound_rate));
}

} // namespace demo_assets
