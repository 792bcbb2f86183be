// Bursts at the start of a cycle and over time, with each emitter on its
// own clock.
#include "particles_fixture.hpp"

#include "qirno/particles/burst_rotation_modules.hpp"
#include "qirno/particles/emission_modules.hpp"
#include "qirno/particles/particle_burst.hpp"

#include <cmath>
#include <functional>
#include <limits>
#include <optional>

namespace qirno_test {
namespace {

using P = QIRNO_EParticle;

TEST_F(ParticlesTest, AStartBurstSpawnsTheWholePartOfCount) {
    const std::vector<std::pair<double, std::int64_t>> cases = {{1, 1}, {2.7, 2}, {0, 0}, {0.9, 0}, {-3, 0}, {5, 5}};
    for (auto [count, spawned] : cases) {
        SCOPED_TRACE("Count " + std::to_string(count));
        auto system = make_system(8);
        system->add_modules(std::make_shared<QIRNO_EmissionModule>(count));
        QIRNO_ParticleEmitter emitter(std::make_shared<QIRNO_Vec3>(1, 2, 3), system);
        emitter.update(0);
        EXPECT_EQ(emitter.ParticlesAlive, 0); // no start without a delta
        emitter.update(1000);
        EXPECT_EQ(emitter.ParticlesAlive, spawned);
        if (spawned > 0) {
            EXPECT_EQ(cell(emitter, P::PositionY, 0), 2);
        }
    }
}

TEST_F(ParticlesTest, AStartBurstRepeatsEachCycleAndIsRefusedWhenTheFirstUpdateEndsTheCycle) {
    auto looping = make_system(16, 1, true);
    looping->add_modules(std::make_shared<QIRNO_EmissionModule>(2));
    QIRNO_ParticleEmitter emitter(nullptr, looping);
    const std::vector<std::int64_t> alive = {2, 2, 4, 4, 6}; // after updates of 0.6 s: cycles end at 2 and 4
    for (std::size_t i = 0; i < alive.size(); ++i) {
        emitter.update(0.6e6);
        EXPECT_EQ(emitter.ParticlesAlive, alive[i]) << "update " << i + 1;
    }

    auto once = make_system(16, 1, false);
    once->add_modules(std::make_shared<QIRNO_EmissionModule>(3));
    QIRNO_ParticleEmitter late(nullptr, once);
    late.update(1e6);
    EXPECT_EQ(late.ParticlesAlive, 0);
    EXPECT_TRUE(late.finished(true));
}

TEST_F(ParticlesTest, OverTimeBurstsWhenTheEmittersOwnTimerReachesTheInterval) {
    struct Case {
        const char* label;
        double interval;
        std::vector<double> updates; // seconds
        std::vector<std::int64_t> alive;
    };
    const std::vector<Case> cases = {
        {"0.4 s updates burst every third", 1, {0.4, 0.4, 0.4, 0.4, 0.4, 0.4, 0.4}, {0, 0, 1, 1, 1, 2, 2}},
        {"a long update bursts once", 1, {5, 0.5, 0.5}, {1, 1, 2}},
        {"short of the interval by the epsilon", 1, {0.999995}, {1}},
        {"paused updates wait", 1, {0, 0, 0}, {0, 0, 0}},
        {"an interval of 0 bursts every update", 0, {0, 0, 0.1}, {1, 2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        auto system = make_system(16, 100, false);
        system->add_modules(std::make_shared<QIRNO_EmissionOverTimeModule>(1, c.interval));
        QIRNO_ParticleEmitter emitter(nullptr, system);
        for (std::size_t i = 0; i < c.updates.size(); ++i) {
            emitter.update(c.updates[i] * 1e6);
            EXPECT_EQ(emitter.ParticlesAlive, c.alive[i]) << "update " << i + 1;
        }
    }
}

// Two effects of one system alive at once each get their full share of
// bursts: the module's timing is kept per emitter.
TEST_F(ParticlesTest, TwoEmittersOfOneSystemEachBurstOnTheirOwnClock) {
    auto system = make_system(16, 100, false);
    auto module = std::make_shared<QIRNO_EmissionOverTimeModule>(1, 1);
    system->add_modules(module);
    QIRNO_ParticleEmitter first(nullptr, system), second(nullptr, system);
    for (int frame = 0; frame < 6; ++frame) {
        first.update(0.5e6);
        second.update(0.5e6);
    }
    EXPECT_EQ(first.ParticlesAlive, 3);
    EXPECT_EQ(second.ParticlesAlive, 3);
    EXPECT_DOUBLE_EQ(first.module_timer(*module), 0);
}

// Storage reused for a new module: the emitter must not take it for the old one.
TEST_F(ParticlesTest, AModuleMadeWhereAFreedOneLivedStartsItsOwnTimer) {
    QIRNO_ParticleEmitter emitter(nullptr, make_system(4));
    std::optional<QIRNO_EmissionOverTimeModule> slot;
    slot.emplace(1, 1);
    const QIRNO_EmissionOverTimeModule* first = &*slot;
    slot->on_update(emitter, 0.6e6);
    slot.reset();
    slot.emplace(1, 1);
    ASSERT_EQ(&*slot, first);
    slot->on_update(emitter, 0.6e6);
    EXPECT_EQ(emitter.ParticlesAlive, 0);
    EXPECT_DOUBLE_EQ(emitter.module_timer(*slot), 0.6);
}

// A new cycle runs the modules' on_start and nothing more: the timer carries
// on, so an Interval longer than the cycle still bursts.
TEST_F(ParticlesTest, AnEmittersTimerRunsOnAcrossItsCycles) {
    auto system = make_system(16, 1, true);
    system->add_modules(std::make_shared<QIRNO_EmissionOverTimeModule>(1, 1.2));
    QIRNO_ParticleEmitter emitter(nullptr, system);
    // 0.5 s updates in cycles of 1 s: bursts at 1.5 and 3.0 s of running time
    const std::vector<std::int64_t> alive = {0, 0, 1, 1, 1, 2};
    for (std::size_t i = 0; i < alive.size(); ++i) {
        emitter.update(0.5e6);
        EXPECT_EQ(emitter.ParticlesAlive, alive[i]) << "update " << i + 1;
    }
}

// The three modules that burst, each bursting `n` into an emitter once.
struct BurstModule {
    const char* name;
    std::function<void(QIRNO_ParticleEmitter&, double)> burst;
    bool infinite; // whether an infinite count reaches the burst
    int draws;     // random draws of its own a burst makes
};

std::vector<BurstModule> burst_modules() {
    return {
        {"emission", [](QIRNO_ParticleEmitter& e, double n) { QIRNO_EmissionModule(n).on_start(e); }, true, 0},
        {"over time", [](QIRNO_ParticleEmitter& e, double n) { QIRNO_EmissionOverTimeModule(n, 0).on_update(e, 0); },
         true, 0},
        // irandom_range of two infinite bounds is NaN, which spawns nothing
        {"mixed", [](QIRNO_ParticleEmitter& e, double n) { QIRNO_MixEmissionModule(n, n).on_start(e); }, false, 1},
    };
}

// Counts the particle starts it sees, each drawing from the random generator
// as a start module does.
class StartCounter final : public QIRNO_ParticleModule {
public:
    std::int64_t starts = 0;
    void on_particle_start(QIRNO_ParticleEmitter&, std::int64_t) override {
        ++starts;
        gm::random(1);
    }
};

// Every spawn of a burst is made, with its hooks and their random draws,
// however many times it laps the emitter's rows; only a count past the bound
// (or an infinite one) is cut to the spawns that leave the same rows.
TEST_F(ParticlesTest, ABurstMakesEverySpawnUpToItsBound) {
    const double infinity = std::numeric_limits<double>::infinity();
    const double past = static_cast<double>(qirno::detail::burst_calls_max) + 1;
    struct Case {
        const char* label;
        double count;
        std::int64_t spawns;
    };
    // ten rows, all free
    const std::vector<Case> cases = {
        {"three and a half laps", 35, 35},
        {"a hundred laps", 1000, 1000},
        {"one past the bound: two laps and the rest", past, 20 + 7},
        {"infinite: two laps", infinity, 20},
    };
    for (const BurstModule& m : burst_modules()) {
        for (const Case& c : cases) {
            if (std::isinf(c.count) && !m.infinite)
                continue;
            SCOPED_TRACE(std::string(m.name) + ": " + c.label);
            gm::random_set_seed(99);
            auto counter = std::make_shared<StartCounter>();
            auto system = make_system(10);
            system->add_modules(counter);
            QIRNO_ParticleEmitter emitter(nullptr, system);
            m.burst(emitter, c.count);
            EXPECT_EQ(counter->starts, c.spawns);
            EXPECT_EQ(emitter.ParticlesAlive, 10);
            EXPECT_EQ(emitter.particle_spawn_next(), c.spawns % 10);
            // the generator went on by one draw a spawn and the module's own
            const double next = gm::random(1);
            gm::random_set_seed(99);
            for (std::int64_t i = 0; i < c.spawns + m.draws; ++i) gm::random(1);
            EXPECT_EQ(next, gm::random(1));
        }
    }
}

// A burst larger than the emitter only overwrites: however large (2^53 and
// up, where counting in reals stalls, or infinite) it ends, and leaves the
// rows, the ring position and the count as spawning every particle would.
TEST_F(ParticlesTest, ABurstPastTheEmittersCapacityEndsAsIfEveryParticleWereSpawned) {
    const double infinity = std::numeric_limits<double>::infinity();
    struct Case {
        const char* label;
        double count;
        std::int64_t alive;
        std::optional<std::int64_t> next; // the ring position after the burst, where defined
        bool overwrites;                  // the stale particle in row 0 is replaced
    };
    // one stale particle in three rows: two free rows, then the ring from row 0
    const std::vector<Case> cases = {
        {"fills the free rows", 2, 3, 0, false},
        {"overwrites two", 4, 3, 2, true},
        {"laps the ring", 7, 3, 2, true},
        {"2^53", 9007199254740992.0, 3, 0, true},
        {"1e300", 1e300, 3, 1, true},
        {"infinite", infinity, 3, std::nullopt, true},
        {"minus infinity spawns nothing", -infinity, 1, 0, false},
        {"NaN spawns nothing", std::nan(""), 1, 0, false},
    };
    for (const BurstModule& m : burst_modules()) {
        for (const Case& c : cases) {
            if (std::isinf(c.count) && c.count > 0 && !m.infinite)
                continue;
            SCOPED_TRACE(std::string(m.name) + ": " + c.label);
            QIRNO_ParticleEmitter emitter(nullptr, make_system(3));
            emitter.spawn_particle();
            set_cell(emitter, P::TimeAlive, 0, 9);
            m.burst(emitter, c.count);
            EXPECT_EQ(emitter.ParticlesAlive, c.alive);
            if (c.next) {
                EXPECT_EQ(emitter.particle_spawn_next(), *c.next);
            }
            EXPECT_EQ(cell(emitter, P::TimeAlive, 0), c.overwrites ? 0 : 9);
        }
    }
}

} // namespace
} // namespace qirno_test
