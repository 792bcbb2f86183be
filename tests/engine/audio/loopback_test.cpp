#include "tests/engine/audio/audio_fixture.hpp"

#include "engine/audio/falloff.hpp"

// What OpenAL Soft plays, rendered offline through a loopback device: stereo
// at 44100 per second, without HRTF, so the output depends only on the calls.
namespace {

class LoopbackTest : public AudioTest {
protected:
    void SetUp() override {
        AudioTest::SetUp();
        gm::detail::audio_use_device(gm::detail::AudioDeviceChoice::loopback, rate);
        if (!gm::audio_has_device())
            GTEST_SKIP() << "OpenAL has no loopback devices";
    }

    struct Energy {
        double left = 0.0;
        double right = 0.0;
    };
    // The mean square of each channel over `frames`, after the first tenth of
    // a second, which holds the start of the voice and the mixer's fade-in.
    static Energy render_energy(int frames = 8192) {
        gm::detail::audio_render(rate / 10);
        const std::vector<float> out = gm::detail::audio_render(frames);
        Energy e;
        for (int i = 0; i < frames; ++i) {
            e.left += out[2 * static_cast<std::size_t>(i)] * out[2 * static_cast<std::size_t>(i)];
            e.right += out[2 * static_cast<std::size_t>(i) + 1] * out[2 * static_cast<std::size_t>(i) + 1];
        }
        e.left /= frames;
        e.right /= frames;
        return e;
    }
};

// The listener's right is cross(up, facing), as for a camera built by
// matrix_build_lookat: facing +x with z up, that is +y.
TEST_F(LoopbackTest, ASoundOnTheListenersRightPansRight) {
    const struct {
        const char* label;
        double look_x, look_y, look_z, up_z; // the listener faces (look_x, look_y, look_z), up (0, 0, up_z)
        double x, y, z;                      // the sound; the listener stands at (100, 0, 0)
        int side;                            // 1 right, -1 left, 0 centre
    } cases[] = {
        {"facing +x, sound at +y", 1, 0, 0, 1, 100, 50, 0, 1},
        {"facing +x, sound at -y", 1, 0, 0, 1, 100, -50, 0, -1},
        {"facing +x, sound ahead", 1, 0, 0, 1, 150, 0, 0, 0},
        {"facing +x, sound above", 1, 0, 0, 1, 100, 0, 50, 0},
        // the camera's up stays (0, 0, 1) while it looks down: not at right angles to the facing
        {"facing +x looking down, sound at +y", 1, 0, -1, 1, 100, 50, 0, 1},
        {"facing +y, sound at -x", 0, 1, 0, 1, 50, 0, 0, 1},
        {"facing +y, sound at +x", 0, 1, 0, 1, 150, 0, 0, -1},
        {"facing +x upside down, sound at +y", 1, 0, 0, -1, 100, 50, 0, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        gm::audio_stop_all();
        gm::audio_listener_position(100, 0, 0);
        gm::audio_listener_orientation(c.look_x, c.look_y, c.look_z, 0, 0, c.up_z);
        gm::audio_play_sound_at(0, c.x, c.y, c.z, 1, 1000, 1, true, 1);
        const Energy e = render_energy();
        ASSERT_GT(e.left + e.right, 1e-4);
        if (c.side > 0)
            EXPECT_GT(e.right, 4 * e.left);
        else if (c.side < 0)
            EXPECT_GT(e.left, 4 * e.right);
        else
            EXPECT_NEAR(e.left / e.right, 1.0, 0.01);
    }
}

// The pitch scales the frequency: the 441 Hz tone's zero crossings are
// counted over a rendered second.
TEST_F(LoopbackTest, PitchScalesTheFrequency) {
    const struct {
        double voice_pitch;
        double sound_pitch;
    } cases[] = {{1.0, 1.0}, {2.0, 1.0}, {0.5, 1.0}, {1.25, 1.0}, {1.5, 0.5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.voice_pitch) + " x " + std::to_string(c.sound_pitch));
        gm::audio_stop_all();
        gm::audio_sound_pitch(0, c.sound_pitch);
        const std::int64_t voice = gm::audio_play_sound(0, 1, true);
        gm::audio_sound_pitch(voice, c.voice_pitch);
        gm::detail::audio_render(rate / 10);
        const std::vector<float> out = gm::detail::audio_render(rate);
        int crossings = 0;
        for (int i = 1; i < rate; ++i)
            if ((out[2 * static_cast<std::size_t>(i - 1)] < 0) != (out[2 * static_cast<std::size_t>(i)] < 0))
                ++crossings;
        EXPECT_NEAR(crossings / 2.0, 441.0 * c.voice_pitch * c.sound_pitch, 2.0);
    }
}

// The gain at distances along the listener's facing, rendered, against the
// formulas of audio.hpp. The reference is the gain-1 output with the sound
// at the reference distance.
TEST_F(LoopbackTest, FalloffFollowsTheModelsFormula) {
    const struct {
        const char* label;
        int model;
        double ref, max, factor, distance, gain;
    } cases[] = {
        {"linear, at the reference", gm::audio_falloff_linear_distance, 10, 110, 1, 10, 1.0},
        {"linear, inside the reference, limited to 1", gm::audio_falloff_linear_distance, 10, 110, 1, 2, 1.0},
        {"linear, half way", gm::audio_falloff_linear_distance, 10, 110, 1, 60, 0.5},
        {"linear, a quarter", gm::audio_falloff_linear_distance, 10, 110, 1, 85, 0.25},
        {"linear, at the maximum", gm::audio_falloff_linear_distance, 10, 110, 1, 110, 0.0},
        {"linear, past the maximum", gm::audio_falloff_linear_distance, 10, 110, 1, 300, 0.0},
        {"linear, factor 0.5 at the maximum", gm::audio_falloff_linear_distance, 10, 110, 0.5, 110, 0.5},
        {"linear, factor 0.5 keeps falling past it", gm::audio_falloff_linear_distance, 10, 110, 0.5, 160, 0.25},
        {"linear, factor 2", gm::audio_falloff_linear_distance, 10, 110, 2, 35, 0.5},
        {"linear clamped, factor 0.5 stops at the maximum", gm::audio_falloff_linear_distance_clamped, 10, 110, 0.5,
         160, 0.5},
        {"inverse", gm::audio_falloff_inverse_distance, 10, 1000, 1, 40, 0.25},
        {"inverse clamped", gm::audio_falloff_inverse_distance_clamped, 10, 20, 1, 40, 0.5},
        {"exponent", gm::audio_falloff_exponent_distance, 10, 1000, 2, 20, 0.25},
        {"none", gm::audio_falloff_none, 10, 110, 1, 300, 1.0},
    };
    gm::audio_falloff_set_model(gm::audio_falloff_none);
    gm::audio_play_sound_at(0, 10, 0, 0, 10, 110, 1, true, 1);
    const Energy full = render_energy();
    ASSERT_GT(full.left, 1e-4);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_NEAR(gm::detail::audio_falloff_gain(c.model, c.distance, c.ref, c.max, c.factor), c.gain, 1e-12);
        gm::audio_stop_all();
        gm::audio_falloff_set_model(c.model);
        gm::audio_play_sound_at(0, c.distance, 0, 0, c.ref, c.max, c.factor, true, 1);
        const Energy e = render_energy();
        EXPECT_NEAR(std::sqrt(e.left / full.left), c.gain, 0.01);
        EXPECT_NEAR(std::sqrt(e.right / full.right), c.gain, 0.01);
    }
}

} // namespace
