// A burst of a random count at each start, and a random turn of each new
// particle.
#include "particles_fixture.hpp"

#include "qirno/particles/burst_rotation_modules.hpp"

#include <cmath>
#include <map>

namespace qirno_test {
namespace {

using P = QIRNO_EParticle;

// The counts each pair of bounds gives over many starts.
TEST_F(ParticlesTest, AMixedBurstDrawsItsCountBetweenTheTruncatedBounds) {
    struct Case {
        const char* label;
        std::optional<double> from, to;
        std::vector<std::int64_t> counts; // every count it gives, in order
    };
    const std::vector<Case> cases = {
        {"no bounds: one", std::nullopt, std::nullopt, {1}},
        {"one bound: that many", 5, std::nullopt, {5}},
        {"2 to 5", 2, 5, {2, 3, 4, 5}},
        {"5 to 2, the same", 5, 2, {2, 3, 4, 5}},
        {"2.9 and 2.9 truncate to 2", 2.9, 2.9, {2}},
        {"1.9 to 3.7", 1.9, 3.7, {1, 2, 3}},
        {"-1.5 to 3: -1 and 0 spawn nothing", -1.5, 3, {0, 1, 2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        auto system = make_system(16, 1, true);
        system->add_modules(std::make_shared<QIRNO_MixEmissionModule>(c.from, c.to));
        std::map<std::int64_t, int> seen;
        for (int start = 0; start < 200; ++start) {
            QIRNO_ParticleEmitter emitter(nullptr, system);
            emitter.update(1000);
            ++seen[emitter.ParticlesAlive];
        }
        std::vector<std::int64_t> counts;
        for (const auto& [count, times] : seen) counts.push_back(count);
        EXPECT_EQ(counts, c.counts);
    }
}

TEST_F(ParticlesTest, AMixedBurstRepeatsEachCycleAndNotWhenDisabled) {
    auto looping = make_system(16, 1, true);
    auto module = std::make_shared<QIRNO_MixEmissionModule>(3);
    looping->add_modules(module);
    QIRNO_ParticleEmitter emitter(nullptr, looping);
    const std::vector<std::int64_t> alive = {3, 3, 6}; // the cycle ends in the second update
    for (std::size_t i = 0; i < alive.size(); ++i) {
        emitter.update(0.6e6);
        EXPECT_EQ(emitter.ParticlesAlive, alive[i]) << "update " << i + 1;
    }
    module->Enabled = false;
    QIRNO_ParticleEmitter quiet(nullptr, looping);
    quiet.update(0.6e6);
    EXPECT_EQ(quiet.ParticlesAlive, 0);
}

// The rotation columns of every new particle, however it was spawned.
TEST_F(ParticlesTest, ARandomRotationTurnsEachNewParticleAboutItsAxis) {
    const double half = std::sqrt(0.5);
    struct Case {
        const char* label;
        QIRNO_Vec3 axis;
        double from, to;
        std::vector<double> expected; // X, Y, Z, W; empty: check the default's form
    };
    const std::vector<Case> cases = {
        {"a quarter turn about Z", {0, 0, 1}, 90, 90, {0, 0, -half, half}},
        {"an axis of length 2 is not normalised", {0, 0, 2}, 90, 90, {0, 0, -2 * half, half}},
        {"a zero axis", {0, 0, 0}, 90, 90, {0, 0, 0, half}},
        {"about X, the bounds reversed", {1, 0, 0}, 180, 180, {-1, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        auto system = make_system(8);
        system->add_modules(
            std::make_shared<QIRNO_RandomRotationModule>(std::make_shared<QIRNO_Vec3>(c.axis), c.from, c.to));
        QIRNO_ParticleEmitter emitter(nullptr, system);
        emitter.spawn_particle();
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(cell(emitter, P::RotationX + i, 0), c.expected[i], 1e-6) << i;
    }

    // defaults: any angle about Z, (0, 0, -sin(a/2), cos(a/2)) with a in [0, 360)
    auto system = make_system(64);
    system->add_modules(std::make_shared<QIRNO_RandomRotationModule>());
    QIRNO_ParticleEmitter emitter(nullptr, system);
    double lowest = 1, highest = -1;
    for (int i = 0; i < 64; ++i) emitter.spawn_particle();
    for (std::int64_t row = 0; row < 64; ++row) {
        EXPECT_EQ(cell(emitter, P::RotationX, row), 0);
        EXPECT_EQ(cell(emitter, P::RotationY, row), 0);
        const double z = cell(emitter, P::RotationZ, row), w = cell(emitter, P::RotationW, row);
        EXPECT_NEAR(z * z + w * w, 1, 1e-9);
        EXPECT_LE(z, 1e-9); // sin(a/2) >= 0 for a in [0, 360)
        lowest = std::min(lowest, w);
        highest = std::max(highest, w);
    }
    EXPECT_LT(lowest, -0.5); // angles past 240 degrees were drawn
    EXPECT_GT(highest, 0.5); // and below 120
}

// The axis is the caller's vector: a change applies to later particles; a
// disabled module leaves the identity spawning wrote.
TEST_F(ParticlesTest, ARandomRotationReadsTheSharedAxisAtEachSpawnAndNothingWhenDisabled) {
    auto axis = std::make_shared<QIRNO_Vec3>(0, 0, 1);
    auto module = std::make_shared<QIRNO_RandomRotationModule>(axis, 180, 180);
    auto system = make_system(8);
    system->add_modules(module);
    QIRNO_ParticleEmitter emitter(nullptr, system);
    emitter.spawn_particle();
    axis->X = 1;
    axis->Z = 0;
    emitter.spawn_particle();
    module->Enabled = false;
    emitter.spawn_particle();
    const std::vector<std::vector<double>> expected = {{0, 0, -1, 0}, {-1, 0, 0, 0}, {0, 0, 0, 1}};
    for (std::int64_t row = 0; row < 3; ++row)
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(cell(emitter, P::RotationX + i, row), expected[row][i], 1e-9) << row << " " << i;
}

} // namespace
} // namespace qirno_test
