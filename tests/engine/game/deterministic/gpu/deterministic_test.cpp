/*
 * Plays a small room headless from a seed and an input script, then compares the captured PNG
 * files and the sound log between runs. Player turns scripted keys and clicks into movement and
 * colour, while Wanderer ties random numbers, the mouse and audio together, so a change in one of
 * these shows in the output. fresh_room() shuts the engine down and registers everything again,
 * and has to be called before a context is opened or a configuration is run. The remaining tests
 * check the script's effect on the picture, a run under a context that is already open, and the
 * refusal of bad configurations.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "engine/audio/audio.hpp"
#include "engine/audio/audio_testing.hpp"
#include "engine/audio/wav_file.hpp"
#include "engine/core/error.hpp"
#include "engine/core/image_codec.hpp"
#include "engine/core/math.hpp"
#include "engine/engine_shutdown.hpp"
#include "engine/game/deterministic.hpp"
#include "engine/game/frame.hpp"
#include "engine/game/game_time.hpp"
#include "engine/game/instance.hpp"
#include "engine/game/motion.hpp"
#include "engine/game/object_registry.hpp"
#include "engine/game/random.hpp"
#include "engine/game/room.hpp"
#include "engine/gpu/context.hpp"
#include "engine/gpu/draw.hpp"
#include "engine/game/input.hpp"
#include "engine/platform/keys.hpp"
#include "support/driver_pin.hpp"
#include "support/temp_dir.hpp"
#include "tests/engine/game/mask_sprites.hpp"

namespace {

// A program of its own: every run starts from a fresh engine and opens and
// closes its own context, which a suite sharing one context cannot have.
// The driver stays loaded between the runs' contexts, for the leak
// checker's suppressions.
class DriverPin : public ::testing::Environment {
public:
    // The libraries are pinned while a context is open, because that is when the driver is loaded.
    // The small size is enough, as nothing is drawn.
    void SetUp() override {
        gm::GpuConfig config;
        config.width = 16;
        config.height = 16;
        config.headless = true;
        gm::gpu_startup(config);
        qirno_test::pin_driver_libraries();
        gm::gpu_shutdown();
    }
};
// Registered while globals are initialised, before the tests run. GoogleTest takes ownership of
// the environment, so it is not deleted here.
[[maybe_unused]] ::testing::Environment* const pin = ::testing::AddGlobalTestEnvironment(new DriverPin);

// The mask every actor of the room has, made again for each run.
int actor_mask = -1;

// Covers the same 10 by 10 pixels as the actors' collision mask, so what is drawn is also what
// collides.
void fill_box(double x, double y, double colour) {
    gm::draw_rectangle_colour(x - 5, y - 5, x + 5, y + 5, colour, colour, colour, colour, false);
}

// Walks with the arrow keys (W A S D) at 120 pixels a second of delta_time;
// the left button turns it from green to yellow and back.
struct Player : gm::Object {
    double colour = gm::c_lime;
    void on_create() override { mask_index = actor_mask; }
    void on_step() override {
        // delta_time is in microseconds, hence the division: a step of 16667 gives 120 * 16667 /
        // 1e6, about 2 pixels a frame.
        const double distance = 120.0 * gm::delta_time() / 1e6;
        x += distance * ((gm::keyboard_check('D') ? 1 : 0) - (gm::keyboard_check('A') ? 1 : 0));
        y += distance * ((gm::keyboard_check('S') ? 1 : 0) - (gm::keyboard_check('W') ? 1 : 0));
        // Reacts to the press and not to the button being held, so one click changes the colour
        // once however many frames it lasts.
        if (gm::mouse_check_button_pressed(gm::mb_left))
            colour = colour == gm::c_lime ? gm::c_yellow : gm::c_lime;
    }
    void on_draw() override { fill_box(x, y, colour); }
};

// Walks round the others to random goals, in a random colour, with a chirp
// at each goal; heads for the mouse while the right button is held.
struct Wanderer : gm::Object {
    double colour = 0.0;
    double goal_x = 0.0;
    double goal_y = 0.0;
    void on_create() override {
        mask_index = actor_mask;
        // The wanderers share one random sequence, so adding, removing or reordering a draw
        // changes what follows for all of them. Here the colour is drawn before the goal.
        colour = gm::make_colour_hsv(gm::irandom(255), 200, 255);
        pick_goal();
    }
    // somewhere near, so that goals are reached (and chirp) often
    void pick_goal() {
        // Goals stay 10 pixels inside the 160 by 120 picture, which keeps a box of half-width 5 in
        // view: from x 148, a draw of 20 gives 168 and is cut to 150.
        goal_x = gm::clamp(x + gm::random_range(-25, 25), 10, 150);
        goal_y = gm::clamp(y + gm::random_range(-25, 25), 10, 110);
    }
    void on_step() override {
        // Following the mouse leaves goal_x and goal_y alone, so the old goal is taken up again
        // when the button is released.
        const bool follow = gm::mouse_check_button(gm::mb_right);
        const double gx = follow ? gm::mouse_x() : goal_x;
        const double gy = follow ? gm::mouse_y() : goal_y;
        // The call moves the instance and also tells whether it has arrived, so it has to stand
        // before !follow: the other way round, && would skip the movement while following.
        // Arriving at the mouse makes no chirp and picks no new goal.
        if (gm::mp_potential_step_object(gx, gy, 1.5, gm::all) && !follow) {
            const std::int64_t voice = gm::audio_play_sound_at(0, x, y, 0, 10, 200, 1, false, 1);
            gm::audio_sound_pitch(voice, gm::random_range(0.5, 2));
            pick_goal();
        }
    }
    void on_draw() override { fill_box(x, y, colour); }
};

// What a run leaves on disk, read back whole so that two runs can be compared byte for byte.
struct RunFrames {
    std::vector<std::vector<std::uint8_t>> frames; // the PNG files' bytes
    std::string sounds;                            // the sound log
};

class DeterministicRunTest : public ::testing::Test {
protected:
    // Runs before the fixture's members are destroyed, so the engine is down before dir goes away
    // with the sound file in it.
    void TearDown() override { gm::engine_shutdown(); }

    // A fresh engine with the room registered: the player placed, six
    // wanderers made at random places by the room's creation code.
    int fresh_room() {
        // Has to come first: what is registered before the shutdown does not belong to the fresh
        // engine.
        gm::engine_shutdown();
        // 4410 samples at 44100 a second make a tenth of a second of sound. It is registered under
        // index 0, which Wanderer plays.
        const std::string chirp =
            dir.write("chirp.wav", gm::detail::wav_encode(std::vector<std::int16_t>(4410, 800), 44100));
        gm::detail::audio_sounds_set({{0, "snd_chirp", chirp}});
        // Set before the room can start, because both actors read it in on_create.
        actor_mask = static_cast<int>(qirno_test::centred_box(10, 10).id);
        const gm::ObjectIndex player = gm::object_add<Player>("Player");
        const gm::ObjectIndex wanderer = gm::object_add<Wanderer>("Wanderer");
        gm::RoomDescription room;
        room.name = "rm_test";
        room.layers = {{"Instances", 0}};
        room.instances = {{"Instances", player, 20, 60, nullptr}};
        // Captures the object index by value, since the code runs when the room starts, long after
        // this function has returned. Its random draws then come from the run's seed, so the seed
        // also decides where the wanderers stand.
        room.creation_code = [wanderer] {
            for (int i = 0; i < 6; ++i)
                gm::instance_create_layer(gm::random_range(30, 150), gm::random_range(10, 110), "Instances", wanderer);
        };
        return gm::room_add(std::move(room));
    }

    // Plays the room once and reads its files back. The folder has to differ between the runs of a
    // test, or a later run would write over the files of an earlier one.
    RunFrames run(std::uint32_t seed, const std::string& folder) {
        gm::DeterministicConfig config;
        config.room = fresh_room();
        config.frames = 60;
        config.seed = seed;
        config.input_script = dir.write("input.txt", script);
        // Frames count from 0, so 59 is the last of the 60.
        config.capture = {20, 59};
        config.output_dir = dir.path() + "/" + folder;
        std::filesystem::create_directories(config.output_dir);
        config.width = 160;
        config.height = 120;
        config.sound_log = config.output_dir + "/sounds.txt";
        const gm::DeterministicResult result = gm::deterministic_run(config);
        // The run opened the context itself and has to have closed it again. EXPECT is used
        // because a fatal assertion cannot stand in a function that returns a value.
        EXPECT_FALSE(gm::gpu_is_started());
        RunFrames out;
        for (const std::string& path : result.frames) {
            std::ifstream file(path, std::ios::binary);
            out.frames.emplace_back(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
        }
        std::ifstream log(result.sound_log);
        out.sounds.assign(std::istreambuf_iterator<char>(log), std::istreambuf_iterator<char>());
        return out;
    }

    qirno_test::TempDir dir;
    // right for 20 frames with a click on frame 5; then the wanderers
    // follow the mouse from frame 30
    std::string script = "0  D  -     20,60\n"
                         "5  D  left  -\n"
                         "6  D  -     -\n"
                         "20 -  -     -\n"
                         "30 -  right 80,60\n";
};

TEST_F(DeterministicRunTest, TheSameScriptAndSeedGiveTheSameFramesAndSounds) {
    const RunFrames first = run(11, "a");
    const RunFrames again = run(11, "b");
    const RunFrames other_seed = run(12, "c");
    // Makes sure sounds were logged at all; otherwise the equality below could hold between two
    // empty logs.
    for (const RunFrames* r : {&first, &other_seed})
        EXPECT_NE(r->sounds.find("audio_play_sound_at(0, "), std::string::npos) << r->sounds;
    EXPECT_EQ(first.sounds, again.sounds);
    EXPECT_NE(first.sounds, other_seed.sounds);
    // The sizes are fatal checks because the loop indexes all three lists by the first one's
    // length.
    ASSERT_EQ(first.frames.size(), 2u);
    ASSERT_EQ(again.frames.size(), 2u);
    ASSERT_EQ(other_seed.frames.size(), 2u);
    for (std::size_t i = 0; i < first.frames.size(); ++i) {
        SCOPED_TRACE("capture " + std::to_string(i));
        // Files that could not be read would come back empty and compare equal, so emptiness is
        // ruled out first.
        EXPECT_FALSE(first.frames[i].empty());
        EXPECT_EQ(first.frames[i], again.frames[i]);
        EXPECT_NE(first.frames[i], other_seed.frames[i]);
    }
}

TEST_F(DeterministicRunTest, TheScriptDrivesThePlayer) {
    const RunFrames result = run(3, "probe");
    ASSERT_EQ(result.frames.size(), 2u);
    gm::detail::RgbaImage frame20;
    ASSERT_TRUE(gm::detail::image_decode(result.frames[0], frame20));
    ASSERT_EQ(frame20.width, 160);
    auto pixel = [&](int x, int y) {
        // Four bytes a pixel, row after row: (60, 60) starts at (60 * 160 + 60) * 4 = 38640. Alpha
        // is left out of the result.
        const std::uint8_t* p = &frame20.pixels[(static_cast<std::size_t>(y) * 160 + x) * 4];
        return std::vector<int>{p[0], p[1], p[2]};
    };
    // 20 frames of D at 2 pixels a frame: from x 20 to 60, turned yellow by the click
    EXPECT_EQ(pixel(60, 60), (std::vector<int>{255, 255, 0}));
}

TEST_F(DeterministicRunTest, UnderAnOpenContextItDrawsThereAndLeavesItOpen) {
    gm::DeterministicConfig config;
    // Has to come before gpu_startup, because it shuts the engine down and would close the context
    // opened below.
    config.room = fresh_room();
    gm::GpuConfig gpu;
    gpu.width = 96;
    gpu.height = 64;
    gpu.headless = true;
    gm::gpu_startup(gpu);
    config.frames = 3;
    config.capture = {2};
    config.output_dir = dir.path();
    const gm::DeterministicResult result = gm::deterministic_run(config);
    EXPECT_TRUE(gm::gpu_is_started());
    EXPECT_EQ(gm::room_current(), -1);
    ASSERT_EQ(result.frames.size(), 1u);
    gm::detail::RgbaImage frame;
    // Reads the file by name, which also fixes the naming: the frame number padded to five digits.
    const std::vector<std::uint8_t> bytes = dir.read("frame_00002.png");
    ASSERT_TRUE(gm::detail::image_decode(bytes, frame));
    // the context's size, not the configuration's
    EXPECT_EQ(frame.width, 96);
    EXPECT_EQ(frame.height, 64);
}

TEST_F(DeterministicRunTest, ABadRunIsRefusedBeforeItStarts) {
    struct Case {
        const char* label;
        std::function<void(gm::DeterministicConfig&)> change;
    };
    const Case cases[] = {
        {"no frames", [](gm::DeterministicConfig& c) { c.frames = 0; }},
        {"a step of 0", [](gm::DeterministicConfig& c) { c.step_us = 0; }},
        {"a step that runs the clock past 64 bits",
         [](gm::DeterministicConfig& c) { c.step_us = gm::deterministic_step_us_max(c.frames) + 1; }},
        {"a room that does not exist", [](gm::DeterministicConfig& c) { c.room = 5; }},
        {"a capture past the end",
         [](gm::DeterministicConfig& c) {
             // Frame 3 is valid and 10 is the first past a run of 10 frames, so one bad entry is
             // enough to refuse the list.
             c.capture = {3, 10};
         }},
        {"a capture before the start", [](gm::DeterministicConfig& c) { c.capture = {-1}; }},
        {"a script that cannot be read", [](gm::DeterministicConfig& c) { c.input_script = "/nonexistent/in.txt"; }},
        {"a bad line in the script",
         [this](gm::DeterministicConfig& c) { c.input_script = dir.write("bad.txt", "0 Q -"); }},
        {"a folder that cannot be written", [](gm::DeterministicConfig& c) { c.output_dir = "/nonexistent/out"; }},
        {"a sound log that cannot be written",
         [](gm::DeterministicConfig& c) {
             // With no frames to capture, the sound log is the one output left that can fail.
             c.capture.clear();
             c.sound_log = "/nonexistent/sounds.txt";
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        gm::DeterministicConfig config;
        // Registers a single room in an empty engine, which is why index 5 in the table names
        // none.
        config.room = fresh_room();
        config.frames = 10;
        config.capture = {0};
        config.output_dir = dir.path();
        // Applied last, over a configuration that is otherwise valid, so the row's own change is
        // what causes the refusal.
        c.change(config);
        EXPECT_THROW(gm::deterministic_run(config), gm::Error);
        // nothing is left running
        EXPECT_FALSE(gm::gpu_is_started());
        EXPECT_EQ(gm::room_current(), -1);
    }
}

} // namespace
