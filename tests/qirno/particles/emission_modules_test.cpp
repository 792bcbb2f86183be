// Bursts at the start of a cycle and over time, with each emitter on its
// own clock.
#include "particles_fixture.hpp"

#include "qirno/particles/emission_modules.hpp"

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

} // namespace
} // namespace qirno_test
