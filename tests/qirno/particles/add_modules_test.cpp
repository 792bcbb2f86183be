// The add-over-time and add-on-collision families, clipping at the last
// column included.
#include "particles_fixture.hpp"

#include "qirno/particles/add_modules.hpp"
#include "qirno/particles/collision_modules.hpp"

namespace qirno_test {
namespace {

using P = QIRNO_EParticle;

// One live particle (row 0) and a free row 1 holding 9 everywhere.
std::shared_ptr<QIRNO_ParticleEmitter> one_live(const std::shared_ptr<QIRNO_ParticleSystem>& system) {
    auto emitter = std::make_shared<QIRNO_ParticleEmitter>(nullptr, system);
    // Runs before the spawn, so that row 1 has recognisable values while it is still free. Column
    // 0 is left as the emitter made it.
    for (int c = 1; c < P::SIZE; ++c) gm::ds_grid_real_view(emitter->Particles).at(c, 1) = 9;
    emitter->spawn_particle(QIRNO_Vec3(0, 0, 0));
    return emitter;
}

// Delta times are in microseconds, and the amount added is change * seconds / period. For health,
// 1 + -1 * 0.25 / 1 = 0.75; halving the period doubles the step and gives 0.5. In the colour case
// 1 s of a 2 s period applies half the change, so red goes from 255 to 205 and green to 230.
TEST_F(ParticlesTest, AddOverTimeAddsTheRateTimesTheDeltaToItsColumns) {
    struct Case {
        const char* label;
        std::shared_ptr<QIRNO_ParticleModule> module;
        double deltaTime;
        // Needs only the columns that change. An unchanged one may be listed to stress it, as
        // ColorB is where the second component has no column left.
        std::vector<std::pair<int, double>> expected; // column, value in row 0 after the hook
    };
    const std::vector<Case> cases = {
        {"health over 1 s",
         std::make_shared<QIRNO_AddRealOverTimeModule>(P::HealthLeft, -1, 1),
         250000,
         {{P::HealthLeft, 0.75}}},
        {"health over 0.5 s",
         std::make_shared<QIRNO_AddRealOverTimeModule>(P::HealthLeft, -1, 0.5),
         250000,
         {{P::HealthLeft, 0.5}}},
        {"a negative period turns the sign",
         std::make_shared<QIRNO_AddRealOverTimeModule>(P::Mass, 2, -1),
         500000,
         {{P::Mass, 0}}},
        {"scale grows, colour untouched",
         std::make_shared<QIRNO_AddVec3OverTimeModule>(P::ScaleX, std::make_shared<QIRNO_Vec3>(2)),
         250000,
         {{P::ScaleX, 1.5}, {P::ScaleY, 1.5}, {P::ScaleZ, 1.5}, {P::ColorR, 255}}},
        {"two columns from the last: the second clipped",
         std::make_shared<QIRNO_AddVec2OverTimeModule>(P::ColorA, std::make_shared<QIRNO_Vec2>(-1, 5)),
         500000,
         {{P::ColorA, 0.5}, {P::ColorB, 255}}},
        {"a colour fades",
         std::make_shared<QIRNO_AddVec4OverTimeModule>(P::ColorR, std::make_shared<QIRNO_Vec4>(-100, -50, 0, -1), 2),
         1000000,
         {{P::ColorR, 205}, {P::ColorG, 230}, {P::ColorB, 255}, {P::ColorA, 0.5}}},
        {"delta 0", std::make_shared<QIRNO_AddRealOverTimeModule>(P::Drag, 3, 1), 0, {{P::Drag, 0}}},
        {"no property", std::make_shared<QIRNO_AddVec4OverTimeModule>(), 1000000, {{P::Id, 0}, {P::IsAlive, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        auto emitter = one_live(make_system(2));
        // Both rows are copied after the spawn and before the hook, so starting values need not be
        // repeated in the cases.
        const std::vector<double> before = row_of(*emitter, 0), freeRow = row_of(*emitter, 1);
        // The hook is called directly, which keeps the rest of the emitter's update from changing
        // the row.
        c.module->on_update(*emitter, c.deltaTime);
        std::vector<double> expected = before;
        for (auto [column, value] : c.expected) expected[static_cast<std::size_t>(column)] = value;
        // The whole row is compared, so a write to a neighbouring column fails the case too.
        EXPECT_EQ(row_of(*emitter, 0), expected);
        EXPECT_EQ(row_of(*emitter, 1), freeRow);
    }
}

TEST_F(ParticlesTest, HealthOverTimeReachesZeroAndTheParticleIsRemoved) {
    auto system = make_system(2);
    system->add_modules(std::make_shared<QIRNO_AddRealOverTimeModule>(P::HealthLeft, -1, 1));
    QIRNO_ParticleEmitter emitter(nullptr, system);
    emitter.spawn_particle();
    // Four steps of 0.25 s take health from 1 through 0.75, 0.5 and 0.25 to 0. These values are
    // exact in binary, so the comparison with 0 needs no tolerance.
    for (int i = 0; i < 4; ++i) emitter.update(250000);
    EXPECT_EQ(cell(emitter, P::HealthLeft, 0), 0);
    // The particle is still counted after the update that brought its health to 0. It goes in the
    // next one, so its final values can be seen for one step.
    EXPECT_EQ(emitter.ParticlesAlive, 1);
    emitter.update(250000);
    EXPECT_EQ(emitter.ParticlesAlive, 0);
}

TEST_F(ParticlesTest, AddModulesKeepTheirOwnOrTheCallersVector) {
    QIRNO_AddVec3OverTimeModule a, b;
    // Each module made without arguments has its own vector: a change through `a` must not show in
    // `b`, whose component stays at 1.
    a.Change->X = 5;
    EXPECT_EQ(b.Change->X, 1);
    auto change = std::make_shared<QIRNO_Vec2>(1, 1);
    QIRNO_AddVec2OnCollisionModule module(P::ScaleX, change);
    // Changed after the module was built. The module holds the caller's vector and not a copy, so
    // ScaleY becomes 1 + 4 = 5 and not 2.
    change->Y = 4;
    auto emitter = one_live(make_system(2));
    // Without this mark the module would skip the row.
    set_cell(*emitter, P::HasCollided, 0, 1);
    module.on_update(*emitter, 0);
    EXPECT_EQ(cell(*emitter, P::ScaleY, 0), 5);
    EXPECT_TRUE(module.is_instance("QIRNO_AddVec2OnCollisionModule"));
    EXPECT_TRUE(module.is_instance("QIRNO_ParticleModule"));
}

TEST_F(ParticlesTest, AddOnCollisionAddsToMarkedRowsOnly) {
    struct Case {
        const char* label;
        std::shared_ptr<QIRNO_ParticleModule> module;
        bool marked;
        std::vector<std::pair<int, double>> expected;
    };
    // A change is added once in full, with no division by a period. Starting at column 30, the
    // first two components give 255 - 5 = 250 and 1 - 0.25 = 0.75, and the third falls past the
    // last column and is dropped.
    const std::vector<Case> cases = {
        {"health, marked",
         std::make_shared<QIRNO_AddRealOnCollisionModule>(P::HealthLeft, -0.5),
         true,
         {{P::HealthLeft, 0.5}}},
        {"health, not marked", std::make_shared<QIRNO_AddRealOnCollisionModule>(P::HealthLeft, -0.5), false, {}},
        {"a colour darkens",
         std::make_shared<QIRNO_AddVec4OnCollisionModule>(P::ColorR, std::make_shared<QIRNO_Vec4>(-10, -10, -10, -0.1)),
         true,
         {{P::ColorR, 245}, {P::ColorG, 245}, {P::ColorB, 245}, {P::ColorA, 0.9}}},
        {"three columns from 30: the third clipped",
         std::make_shared<QIRNO_AddVec3OnCollisionModule>(30, std::make_shared<QIRNO_Vec3>(-5, -0.25, 7)),
         true,
         {{30, 250}, {31, 0.75}}},
        {"no property", std::make_shared<QIRNO_AddRealOnCollisionModule>(), true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        auto emitter = one_live(make_system(2));
        set_cell(*emitter, P::HasCollided, 0, c.marked ? 1 : 0);
        set_cell(*emitter, P::HasCollided, 1, 1); // a free row, marked: never changed
        // Copied after the marks are set, so the HasCollided column is part of the expected rows
        // and the hook must leave it as it is.
        const std::vector<double> before = row_of(*emitter, 0), freeRow = row_of(*emitter, 1);
        // The delta is 0 and the marked cases still change, which shows that the amount does not
        // depend on time.
        c.module->on_update(*emitter, 0);
        std::vector<double> expected = before;
        for (auto [column, value] : c.expected) expected[static_cast<std::size_t>(column)] = value;
        // Alpha alone gets a tolerance, for fractions such as 0.1 that binary cannot hold exactly.
        // The value found is then copied into the expected row, so that the other columns can
        // still be compared exactly in one step.
        EXPECT_NEAR(row_of(*emitter, 0)[P::ColorA], expected[P::ColorA], 1e-15);
        expected[P::ColorA] = row_of(*emitter, 0)[P::ColorA];
        EXPECT_EQ(row_of(*emitter, 0), expected);
        EXPECT_EQ(row_of(*emitter, 1), freeRow);
    }
}

} // namespace
} // namespace qirno_test
