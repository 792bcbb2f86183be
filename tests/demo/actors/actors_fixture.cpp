/*
 * Sets up the engine, the library and the demo around each test and advances the game frame by
 * frame. SetUp publishes a terrain and a resource manager to the demo's run objects, then starts a
 * room whose forwarder object passes load events to that manager. Tests inject input, run frames
 * and read back what happened, for sounds by parsing the text of the audio log.
 */
#include "actors_fixture.hpp"

#include <filesystem>
#include <sstream>

#include "demo/actors/actors_register.hpp"
#include "demo/demo_game.hpp"
#include "demo/shared/demo_state.hpp"
#include "demo/shared/game_globals.hpp"
#include "engine/platform/frame_clock.hpp"
#include "engine/platform/input.hpp"

namespace actors_test {

namespace {

// Not owning: the engine creates the forwarder from its type alone, so the manager reaches it
// through this pointer, which is set from SetUp until the game has ended in TearDown.
QIRNO_ResourceManager* forward_to = nullptr;

struct LoadForwarder : gm::Object {
    void on_async_save_load(gm::DsMap async_load) override { forward_to->async_save_load_update(async_load); }
    void on_async_image_loaded(gm::DsMap async_load) override { forward_to->async_image_loaded_update(async_load); }
    void on_draw_end() override {
        for (const auto& queue : qirno_render_queues_get()) queue->clear();
    }
};

// Sizes the terrain's grids w x h as a heightmap would (normals up) and
// fills the heights.
void fill_heights(QIRNO_Terrain& terrain, int w, int h, const std::function<double(int, int)>& height) {
    terrain.Size.X = w;
    terrain.Size.Y = h;
    gm::ds_grid_resize(terrain.height_grid(), w, h);
    // Normals stay straight up even over uneven heights, since neither build_normals() nor
    // build_smooth_normals() runs here.
    for (int axis = 0; axis < 3; ++axis) {
        gm::ds_grid_resize(terrain.normal_grid(axis), w, h);
        gm::ds_grid_clear(terrain.normal_grid(axis), axis == 2 ? 1.0 : 0.0);
        gm::ds_grid_resize(terrain.normal_smooth_grid(axis), w, h);
        gm::ds_grid_clear(terrain.normal_smooth_grid(axis), axis == 2 ? 1.0 : 0.0);
    }
    for (int i = 0; i < w; ++i)
        for (int j = 0; j < h; ++j) gm::ds_grid_set(terrain.height_grid(), i, j, height(i, j));
}

} // namespace

void ActorsTest::SetUp() {
    // Clears whatever an earlier test left running, the library before the engine it uses, so that
    // start-up begins from nothing.
    qirno_shutdown();
    gm::engine_shutdown();
    gm::GpuConfig config;
    config.device = gm::GpuDeviceKind::null;
    gm::gpu_startup(config);
    qirno_startup();
    // A fixed step of about 1/60 second and a fixed seed make runs repeatable.
    gm::platform_set_fixed_step_us(16667);
    gm::random_set_seed(7);
    gm::audio_log_enable(true);
    gm::audio_log_clear();

    demo::demo_startup();
    const gm::ObjectIndex forwarder = gm::object_add<LoadForwarder>("LoadForwarder");

    terrain = std::make_shared<QIRNO_Terrain>();
    terrain->Scale = QIRNO_Vec3(terrain_scale, terrain_scale, 1.0);
    set_ground([](int, int) { return ground; });
    manager = std::make_shared<QIRNO_ResourceManager>();
    // Must precede game_start(), because the forwarder's load events dereference this pointer
    // without a check.
    forward_to = manager.get();
    demo::run_objects().terrain = terrain;
    demo::run_objects().resourceManager = manager;
    demo::global().day = true;
    demo::global().gameSpeed = 1.0;

    gm::RoomDescription room;
    room.name = "rm_actors";
    room.layers = {{"Instances", 0}, {"Helpers", -100}};
    room.instances = {{"Helpers", forwarder, 0, 0, nullptr}};
    gm::game_start(gm::room_add(std::move(room)));
}

void ActorsTest::TearDown() {
    gm::game_end();
    forward_to = nullptr;
    demo::demo_shutdown();
    qirno_shutdown();
    gm::engine_shutdown();
}

void ActorsTest::set_ground(const std::function<double(int, int)>& height) {
    fill_heights(*terrain, terrain_cells, terrain_cells, height);
}

void ActorsTest::set_step(std::int64_t step_us) { gm::platform_set_fixed_step_us(step_us); }

void ActorsTest::frames(int count) {
    for (int i = 0; i < count; ++i) gm::game_frame();
}

void ActorsTest::load_everything() {
    // The cap keeps a stuck load from hanging the run: 600 frames are about 10 seconds of game
    // time at the default step. A failed ASSERT_EQ leaves only this helper, so the calling test
    // carries on.
    for (int i = 0; i < 600 && manager->Loading > 0; ++i) frames();
    ASSERT_EQ(manager->Loading, 0) << "the loads did not end";
}

void ActorsTest::key(int code, bool down) { gm::platform_inject_key(code, down); }
void ActorsTest::button(int code, bool down) { gm::platform_inject_mouse_button(code, down); }

// The release is injected after the frame has run, so the game can first see it in the next frame.
void ActorsTest::tap_key(int code) {
    key(code, true);
    frames();
    key(code, false);
}

void ActorsTest::tap_button(int code) {
    button(code, true);
    frames();
    button(code, false);
}

std::vector<std::string> sound_lines() {
    std::vector<std::string> lines;
    std::istringstream text(gm::audio_log_text());
    for (std::string line; std::getline(text, line);)
        if (!line.empty())
            lines.push_back(line);
    return lines;
}

} // namespace actors_test

namespace actors_test {

void ActorsTest::unpause() { tap_button(gm::mb_left); }

void ActorsTest::demo_night() { demo::global().day = false; }

std::vector<int> sounds_played() {
    std::vector<int> sounds;
    const std::string call = "audio_play_sound_at(";
    // Keeps lines that begin with the call and reads the number after the bracket:
    // "audio_play_sound_at(12, ..." gives 12, as std::stoi stops at the comma. Repeated sounds
    // stay in the list.
    for (const std::string& line : sound_lines())
        if (line.rfind(call, 0) == 0)
            sounds.push_back(std::stoi(line.substr(call.size())));
    return sounds;
}

std::string state_name(const QIRNO_StateMachine& machine) { return machine.State ? machine.State->Name : ""; }

} // namespace actors_test
