// The demo room's frame with 1, 10 and 50 zombies on the null device (no
// driver calls, so what is timed is the game's and the library's own work),
// against the same zombies' pose evaluation alone.
//
// Each run starts the game afresh: the start room builds the level, the
// demo room its controller, player and placed zombie; a click ends the
// pause and the other zombies are made in a ring around the player, where
// they wake, walk up and attack. The player is kept alive and the next wave
// held off, so every frame has the same cast. "frame" is one game_frame:
// every event of every instance, the controller's renderer recording and
// executing its queues on the null device. "poses" advances each zombie's
// animation player by the same step, which evaluates its pose and nothing
// else. The table gives both per frame and per zombie, and the share of
// the frame the poses take.

#include "bench/support/median_reporter.hpp"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include "demo/actors/player.hpp"
#include "demo/actors/zombie.hpp"
#include "demo/demo_game.hpp"
#include "demo/flow/main_controller.hpp"
#include "demo/shared/rooms.hpp"
#include "engine/gm.hpp"
#include "engine/platform/frame_clock.hpp"
#include "engine/platform/input.hpp"
#include "qirno.hpp"

namespace {

constexpr int frame_count = 300;
constexpr int warm_up_frames = 120;
constexpr double goal_ms_at_50 = 4.0;
constexpr int zombie_counts[] = {1, 10, 50};

// What keeps every measured frame alike.
void hold_the_cast() {
    if (demo::OPlayer* player = gm::first<demo::OPlayer>())
        player->hp = player->hpMax;
    if (demo::OMain* main = gm::first<demo::OMain>())
        main->waveTimeout = 1e9;
}

void start_game(int zombies) {
    qirno_shutdown();
    gm::engine_shutdown();
    gm::GpuConfig config;
    config.device = gm::GpuDeviceKind::null;
    config.width = 1280;
    config.height = 720;
    gm::gpu_startup(config);
    qirno_startup();
    gm::platform_set_fixed_step_us(16667);
    gm::random_set_seed(3);
    demo::demo_startup();
    gm::game_start(demo::room_start);
    for (int i = 0; i < 10 && gm::room_current() != demo::room_demo; ++i) gm::game_frame();
    gm::platform_inject_mouse_button(gm::mb_left, true);
    gm::game_frame();
    gm::platform_inject_mouse_button(gm::mb_left, false);
    const demo::OPlayer* player = gm::first<demo::OPlayer>();
    for (int i = 1; i < zombies; ++i) {
        const double angle = 360.0 * i / zombies;
        gm::instance_create_layer(player->x + gm::lengthdir_x(120, angle), player->y + gm::lengthdir_y(120, angle),
                                  "Instances", gm::object_index<demo::OZombie>());
    }
    for (int i = 0; i < warm_up_frames; ++i) {
        hold_the_cast();
        gm::game_frame();
    }
}

void stop_game() {
    gm::game_end();
    demo::demo_shutdown();
    qirno_shutdown();
    gm::engine_shutdown();
}

void frame(benchmark::State& state) {
    start_game(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        hold_the_cast();
        gm::game_frame();
    }
    state.counters["zombies"] = static_cast<double>(gm::instance_number(gm::object_index<demo::OZombie>()));
    stop_game();
}

void poses(benchmark::State& state) {
    start_game(static_cast<int>(state.range(0)));
    std::vector<QIRNO_AnimationPlayer*> players;
    gm::with<demo::OZombie>([&](demo::OZombie& zombie) { players.push_back(zombie.animationPlayer.get()); });
    for (auto _ : state) {
        for (QIRNO_AnimationPlayer* player : players) player->update(16667);
        benchmark::ClobberMemory();
    }
    stop_game();
}

class ZombieReporter : public bench::MedianReporter {
public:
    ZombieReporter() : MedianReporter(1, true) {}

    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf("\n%-8s %12s %14s %12s %14s %8s %8s\n", "zombies", "frame ms", "per zombie us", "poses ms",
                    "per zombie us", "share", "goal");
        for (int count : zombie_counts) {
            const std::string n = std::to_string(count);
            const double* whole = nanoseconds("frame/" + n);
            const double* pose = nanoseconds("poses/" + n);
            if (whole == nullptr || pose == nullptr)
                continue;
            const double frameMs = *whole * 1e-6;
            std::printf("%-8d %12.3f %14.1f %12.3f %14.1f %7.0f%% %8s%s\n", count, frameMs, *whole * 1e-3 / count,
                        *pose * 1e-6, *pose * 1e-3 / count, 100.0 * median_ratio("poses/" + n, "frame/" + n),
                        count == 50 ? "4 ms" : "", count == 50 && frameMs > goal_ms_at_50 ? "  missed" : "");
        }
    }
};

} // namespace

int main(int argc, char** argv) {
    for (int count : zombie_counts) {
        benchmark::RegisterBenchmark("frame", frame)->Arg(count)->Iterations(frame_count);
        benchmark::RegisterBenchmark("poses", poses)->Arg(count)->Iterations(frame_count);
    }
    ZombieReporter reporter;
    return bench::run_interleaved(argc, argv, reporter);
}
