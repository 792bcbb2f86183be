// The game runtime's frame loop against a plain loop of virtual calls.
//
// 10,000 instances of one object with a Step and a Draw event (the Draw
// draws nothing) run one frame per iteration, 1,000 frames: once through
// game_frame, with its event order, instance order, alarm count-down and
// the platform pump; once as a loop calling on_step, then on_draw, on every
// one of the same objects. The table at the end gives the time per
// instance-event on both sides and their ratio (runtime / plain loop).

#include "bench/support/median_reporter.hpp"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/engine_shutdown.hpp"
#include "engine/game/frame.hpp"
#include "engine/game/instance.hpp"
#include "engine/game/object_registry.hpp"
#include "engine/game/room.hpp"
#include "engine/platform/frame_clock.hpp"

namespace {

constexpr int instance_count = 10000;
constexpr int frame_count = 1000;
constexpr int events_per_frame = 2 * instance_count;
constexpr double goal_ratio = 1.5;

double sink = 0.0;

struct Mover : gm::Object {
    void on_step() override { x += 1.0; }
    void on_draw() override { sink += y; }
};

// A fresh engine with one room of instance_count movers; returns them in
// instance order.
std::vector<gm::Object*> start_room() {
    gm::engine_shutdown();
    gm::platform_set_fixed_step_us(16667);
    const gm::ObjectIndex mover = gm::object_add<Mover>("Mover");
    gm::RoomDescription room;
    room.name = "bench";
    room.layers = {{"Instances", 0}};
    const int index = gm::room_add(room);
    gm::game_start(index);
    for (int i = 0; i < instance_count; ++i) gm::instance_create_layer(i, i, "Instances", mover);
    std::vector<gm::Object*> objects;
    gm::with(mover, [&](gm::Object& inst) { objects.push_back(&inst); });
    return objects;
}

void runtime(benchmark::State& state) {
    start_room();
    for (auto _ : state) gm::game_frame();
    benchmark::DoNotOptimize(sink);
    gm::engine_shutdown();
}

void virtual_loop(benchmark::State& state) {
    const std::vector<gm::Object*> objects = start_room();
    for (auto _ : state) {
        for (gm::Object* inst : objects) inst->on_step();
        for (gm::Object* inst : objects) inst->on_draw();
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(sink);
    gm::engine_shutdown();
}

// The console output, then nanoseconds per instance-event for both sides and
// their ratio: each side's median, and the median of the repetitions' ratios.
class RatioReporter : public bench::MedianReporter {
public:
    RatioReporter() : MedianReporter(events_per_frame, true) {}

    void Finalize() override {
        ConsoleReporter::Finalize();
        const double* ours = nanoseconds("frame/runtime");
        const double* theirs = nanoseconds("frame/virtual_loop");
        if (ours == nullptr || theirs == nullptr)
            return;
        const double ratio = median_ratio("frame/runtime", "frame/virtual_loop");
        std::printf("\n%-32s %12s %12s %8s %6s\n", "per instance-event", "runtime ns", "loop ns", "ratio", "goal");
        std::printf("%-32s %12.2f %12.2f %8.2f %6.2f%s\n", "Step + Draw, 10000 instances", *ours, *theirs, ratio,
                    goal_ratio, ratio <= goal_ratio ? "" : "  missed");
    }
};

} // namespace

int main(int argc, char** argv) {
    benchmark::RegisterBenchmark("frame/runtime", runtime)->Iterations(frame_count);
    benchmark::RegisterBenchmark("frame/virtual_loop", virtual_loop)->Iterations(frame_count);
    RatioReporter reporter;
    return bench::run_interleaved(argc, argv, reporter);
}
