#pragma once

// The whole game played from its start room in the deterministic mode, with
// an observer in the demo and game-over rooms that writes down what changed
// in each frame: the room, the player's state, health and ammunition, each
// zombie's state, the kills, the wave and the time bonus.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "demo/actors/player.hpp"
#include "demo/actors/zombie.hpp"
#include "demo/demo_game.hpp"
#include "demo/flow/main_controller.hpp"
#include "demo/shared/assets.hpp"
#include "demo/shared/game_globals.hpp"
#include "demo/shared/rooms.hpp"
#include "qirno.hpp"
#include "support/driver_pin.hpp"
#include "support/temp_dir.hpp"

namespace playthrough_test {

struct Playthrough {
    // "<frame> <what> <value>" lines, in frame order.
    std::vector<std::string> trace;
    std::string soundLog;
    // The captured frames, as PNG bytes, in capture order.
    std::vector<std::vector<std::uint8_t>> frames;
    double score = 0;
    double scoreBonus = 0;
    int room = -1;
};

struct PlaythroughRun {
    std::string script; // the input script's text
    std::int64_t frames = 0;
    std::uint32_t seed = 0;
    std::vector<std::int64_t> capture;
    int width = 320;
    int height = 180;
    gm::GpuDeviceKind device = gm::GpuDeviceKind::null;
    // false: in a window on the display, where there is one
    bool headless = true;
    // a line per frame with the actors' places, for working out a script
    bool verbose = false;
};

namespace detail {

struct Record {
    std::vector<std::string>* trace = nullptr;
    std::map<std::string, std::string> last;
    std::map<gm::InstanceId, int> zombieNames;
    bool verbose = false;
};
inline Record record;

inline std::string number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", value);
    return text;
}

// Runs after every other instance's End Step.
struct Observer : gm::Object {
    void on_end_step() override {
        const long frame = std::lround(static_cast<double>(gm::current_time()) / 16.667);
        const auto note = [&](const std::string& what, const std::string& value) {
            std::string& last = record.last[what];
            if (last == value)
                return;
            last = value;
            record.trace->push_back(std::to_string(frame) + " " + what + " " + value);
        };
        note("room", std::to_string(gm::room_current()));
        note("score", number(gm::score()));
        note("bonus", number(demo::global().scoreBonus));
        if (const demo::OMain* main = gm::first<demo::OMain>())
            note("wave", number(main->wave));
        std::string places;
        if (const demo::OPlayer* player = gm::first<demo::OPlayer>()) {
            note("player", player->animationStateMachine->State->Name);
            note("player-hp", number(player->hp));
            note("player-ammo", number(player->ammo));
            places += " player " + number(player->x) + "," + number(player->y) + "," + number(player->z) + " cam " +
                      number(player->camera->Direction) + " at " + number(player->camera->Position.X) + "," +
                      number(player->camera->Position.Y) + "," + number(player->camera->Position.Z);
        }
        gm::with<demo::OZombie>([&](demo::OZombie& zombie) {
            auto [at, added] = record.zombieNames.emplace(zombie.id(), static_cast<int>(record.zombieNames.size()));
            const std::string name = "zombie" + std::to_string(at->second);
            if (zombie.animationStateMachine && zombie.animationStateMachine->State)
                note(name, zombie.animationStateMachine->State->Name);
            note(name + "-hp", number(zombie.hp));
            places += " " + name + " " + number(zombie.x) + "," + number(zombie.y) + "," + number(zombie.z);
        });
        if (record.verbose)
            std::printf("%ld%s\n", frame, places.c_str());
    }
};

inline void observe() { gm::instance_create_depth(0, 0, -1e9, gm::object_index<Observer>()); }

} // namespace detail

inline Playthrough play(const PlaythroughRun& run) {
    qirno_shutdown();
    gm::engine_shutdown();
    gm::GpuConfig gpu;
    gpu.width = run.width;
    gpu.height = run.height;
    gpu.headless = run.headless;
    gpu.device = run.device;
    gm::gpu_startup(gpu);
    if (run.device == gm::GpuDeviceKind::gl)
        qirno_test::pin_driver_libraries();
    qirno_startup();
    demo::demo_startup();
    gm::object_add<detail::Observer>("PlaythroughObserver");
    // the demo room's own code gives the placed zombie its creation code
    gm::room_set_creation_code(demo::room_demo, [] {
        gm::with<demo::OZombie>([](demo::OZombie& zombie) {
            demo::OZombie::roomCreationCode(zombie);
            return false;
        });
        detail::observe();
    });
    gm::room_set_creation_code(demo::room_game_over, detail::observe);

    Playthrough result;
    detail::record = detail::Record();
    detail::record.trace = &result.trace;
    detail::record.verbose = run.verbose;

    qirno_test::TempDir folder;
    gm::DeterministicConfig config;
    config.room = demo::room_start;
    config.frames = run.frames;
    config.seed = run.seed;
    config.input_script = folder.write("script.txt", run.script);
    config.capture = run.capture;
    config.output_dir = folder.path();
    config.sound_log = folder.file("sounds.txt");
    config.width = run.width;
    config.height = run.height;
    const gm::DeterministicResult written = gm::deterministic_run(config);

    std::ifstream sounds(written.sound_log);
    std::stringstream text;
    text << sounds.rdbuf();
    result.soundLog = text.str();
    for (const std::string& path : written.frames) {
        std::ifstream png(path, std::ios::binary);
        result.frames.emplace_back(std::istreambuf_iterator<char>(png), std::istreambuf_iterator<char>());
    }
    result.score = gm::score();
    result.scoreBonus = demo::global().scoreBonus;
    result.room = gm::room_current();
    detail::record.trace = nullptr;
    demo::demo_shutdown();
    qirno_shutdown();
    gm::engine_shutdown();
    return result;
}

// The trace without its frame numbers.
inline std::vector<std::string> events(const Playthrough& result) {
    std::vector<std::string> lines;
    for (const std::string& line : result.trace) lines.push_back(line.substr(line.find(' ') + 1));
    return lines;
}

} // namespace playthrough_test
