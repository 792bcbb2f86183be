// Construction, spawning, the ring of rows and the end of an emitter.
#include "particles_fixture.hpp"

#include "qirno/core/exception.hpp"
#include "qirno/render/dynamic_batch.hpp"

#include <cmath>

namespace qirno_test {
namespace {

using P = QIRNO_EParticle;

// Ids are written when the emitter is made, one for each row, before anything has spawned. All
// other cells start at zero.
TEST_F(ParticlesTest, ANewEmitterHoldsZerosAndEachRowsOwnId) {
    auto emitter = std::make_shared<QIRNO_ParticleEmitter>(std::make_shared<QIRNO_Vec3>(), make_system(4));
    EXPECT_EQ(emitter->ParticlesAlive, 0);
    EXPECT_EQ(emitter->time(), 0.0);
    EXPECT_EQ(emitter->particle_spawn_next(), 0);
    EXPECT_EQ(gm::ds_grid_width(emitter->Particles), 32);
    EXPECT_EQ(gm::ds_grid_height(emitter->Particles), 4);
    EXPECT_EQ(gm::ds_grid_width(emitter->GridCompute), 4);
    EXPECT_EQ(gm::ds_grid_height(emitter->GridCompute), 4);
    for (std::int64_t row = 0; row < 4; ++row) {
        std::vector<double> expected(32, 0.0);
        expected[P::Id] = static_cast<double>(row);
        EXPECT_EQ(row_of(*emitter, row), expected) << "row " << row;
    }
    EXPECT_TRUE(emitter->is_instance("QIRNO_ParticleEmitter"));
    EXPECT_TRUE(emitter->is_instance("QIRNO_Class"));
}

TEST_F(ParticlesTest, ASpawnWritesTheDefaultsOverAStaleRowAndKeepsItsId) {
    auto position = std::make_shared<QIRNO_Vec3>(1, 2, 3);
    QIRNO_ParticleEmitter emitter(position, make_system(2));
    // Filling the row with 77 stands in for what an earlier particle left there. In a fresh row of
    // zeros, a default of 0 that the spawn forgot to write would go unnoticed.
    for (int c = 0; c < 32; ++c) set_cell(emitter, c, 0, 77.0);
    ASSERT_TRUE(emitter.spawn_particle());
    // Only the id in column 0 may keep its 77. The emitter's position 1, 2, 3 lands in columns 5
    // to 7, and the last four columns are white with alpha 1.
    const std::vector<double> expected = {77, 1, 0, 1, 1, 1, 2, 3, 0, 0, 0, 0, 0,   0,   1,   0,
                                          0,  0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 255, 255, 255, 1};
    EXPECT_EQ(row_of(emitter, 0), expected);
    EXPECT_EQ(emitter.ParticlesAlive, 1);
}

TEST_F(ParticlesTest, SpawnsTakeThePositionAtTheCallAndAGivenOneLeavesTheEmittersAlone) {
    auto position = std::make_shared<QIRNO_Vec3>(1, 2, 3);
    QIRNO_ParticleEmitter emitter(position, make_system(4));
    // The emitter shares the caller's vector instead of copying it, which is why moving that
    // vector below affects the second spawn. A particle already spawned keeps its own numbers.
    EXPECT_EQ(emitter.Position, position);
    emitter.spawn_particle();
    position->X = 10; // the caller moves the emitter through its own vector
    emitter.spawn_particle();
    emitter.spawn_particle(QIRNO_Vec3(-4, -5, -6));
    EXPECT_EQ(cell(emitter, P::PositionX, 0), 1);
    EXPECT_EQ(cell(emitter, P::PositionX, 1), 10);
    EXPECT_EQ(cell(emitter, P::PositionX, 2), -4);
    EXPECT_EQ(cell(emitter, P::PositionZ, 2), -6);
    EXPECT_EQ(position->X, 10);
}

// Until the emitter is full, spawns append at the row numbered by ParticlesAlive and the next
// index stays 0. Once full, each spawn overwrites the row at that index and moves it on by one,
// wrapping at the end: with 3 rows, spawn 4 takes row 0 and leaves 1, and spawn 6 takes row 2 and
// leaves 0.
TEST_F(ParticlesTest, AFullEmitterOverwritesItsRowsInARing) {
    auto log = std::make_shared<std::vector<std::string>>();
    auto system = make_system(3);
    system->add_modules(std::make_shared<LogModule>("m", log));
    QIRNO_ParticleEmitter emitter(nullptr, system);
    struct Step {
        std::int64_t row;
        std::int64_t next;
    };
    const std::vector<Step> steps = {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 2}, {2, 0}, {0, 1}};
    for (std::size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE("spawn " + std::to_string(i + 1));
        // Cleared for each spawn, so the comparison also proves that the module is called exactly
        // once, with the row just written.
        log->clear();
        ASSERT_TRUE(emitter.spawn_particle(QIRNO_Vec3(static_cast<double>(i), 0, 0)));
        EXPECT_EQ(*log, std::vector<std::string>{"m.on_particle_start(" + std::to_string(steps[i].row) + ")"});
        EXPECT_EQ(cell(emitter, P::PositionX, steps[i].row), static_cast<double>(i));
        // An id belongs to its row and not to the particle, so overwriting a row does not change
        // it.
        EXPECT_EQ(cell(emitter, P::Id, steps[i].row), static_cast<double>(steps[i].row));
        EXPECT_EQ(emitter.particle_spawn_next(), steps[i].next);
        EXPECT_EQ(emitter.ParticlesAlive, std::min<std::int64_t>(static_cast<std::int64_t>(i) + 1, 3));
    }
}

TEST_F(ParticlesTest, ACountChangedAfterTheEmitterWasMadeNeverReachesPastItsGrids) {
    auto system = make_system(2);
    QIRNO_ParticleEmitter emitter(nullptr, system);
    // The grids were made with 2 rows and are not resized when the count changes. The ring has to
    // follow the grid's height: taking 5 from the system would write past the last row.
    system->ParticleCount = 5;
    for (int i = 0; i < 6; ++i) EXPECT_TRUE(emitter.spawn_particle());
    EXPECT_EQ(emitter.ParticlesAlive, 2);
    // A count of 0 must not upset the ring either. The spawn still succeeds by overwriting one of
    // the two rows.
    system->ParticleCount = 0;
    EXPECT_TRUE(emitter.spawn_particle());
    EXPECT_EQ(emitter.ParticlesAlive, 2);
    // a count raised past the bound after the system was made is refused by
    // the next emitter, before its grids are asked for
    system->ParticleCount = 100'000'000;
    try {
        QIRNO_ParticleEmitter tooLarge(nullptr, system);
        ADD_FAILURE() << "no exception";
    } catch (const QIRNO_Exception& e) {
        EXPECT_NE(e.Message.find("ParticleCount 100000000"), std::string::npos) << e.Message;
    }
}

// Enabled is looked up at each spawn, so it can be switched after the emitter was made. Modules
// run in the order they were added, and the plain base module between a and b does nothing at its
// turn.
TEST_F(ParticlesTest, DisabledModulesAreSkippedAtSpawn) {
    auto log = std::make_shared<std::vector<std::string>>();
    auto a = std::make_shared<LogModule>("a", log), b = std::make_shared<LogModule>("b", log);
    auto system = make_system(4);
    system->add_modules(a, std::make_shared<QIRNO_ParticleModule>(), b);
    a->Enabled = false;
    QIRNO_ParticleEmitter emitter(nullptr, system);
    emitter.spawn_particle();
    a->Enabled = true;
    emitter.spawn_particle();
    EXPECT_EQ(*log,
              (std::vector<std::string>{"b.on_particle_start(0)", "a.on_particle_start(1)", "b.on_particle_start(1)"}));
}

TEST_F(ParticlesTest, TheCycleEndsSpawningAndFinishesTheEmitter) {
    struct Case {
        const char* label;
        double duration;
        bool loop;
        std::vector<double> updates; // seconds
        bool spawns;                 // a spawn after the updates is accepted
        bool finished;               // finished()
    };
    // Four quarters add up to exactly 1 in binary, so the second case shows that reaching the
    // duration already ends the cycle. A duration of 0 ends it before any update, while a looping
    // emitter never finishes, not even with duration 0.
    const std::vector<Case> cases = {
        {"running", 1, false, {0.5}, true, false},
        {"one second in updates adding to 1", 1, false, {0.25, 0.25, 0.25, 0.25}, false, true},
        {"duration 0 from the start", 0, false, {}, false, true},
        {"looping, past the duration", 1, true, {0.6, 0.6, 0.6}, true, false},
        {"looping, duration 0", 0, true, {0.1}, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        QIRNO_ParticleEmitter emitter(nullptr, make_system(4, c.duration, c.loop));
        // Updates take microseconds, so half a second is passed as 500000.
        for (double s : c.updates) emitter.update(s * 1e6);
        EXPECT_EQ(emitter.finished(), c.finished);
        const std::int64_t before = emitter.ParticlesAlive;
        EXPECT_EQ(emitter.spawn_particle(), c.spawns);
        // A refused spawn must leave the live count as it was.
        EXPECT_EQ(emitter.ParticlesAlive, before + (c.spawns ? 1 : 0));
    }
}

TEST_F(ParticlesTest, FinishedWithParticlesDeadWaitsForTheLastParticle) {
    QIRNO_ParticleEmitter emitter(nullptr, make_system(4, 1));
    emitter.spawn_particle();
    emitter.update(1e6);
    EXPECT_TRUE(emitter.finished());
    // Without the argument only the cycle counts. With true, the last live particle must be gone
    // as well.
    EXPECT_FALSE(emitter.finished(true));
    // Health of 0 marks the particle dead but leaves it in its row. The following update removes
    // it and brings ParticlesAlive down.
    set_cell(emitter, P::HealthLeft, 0, 0);
    emitter.update(1e5);
    EXPECT_EQ(emitter.ParticlesAlive, 0);
    EXPECT_TRUE(emitter.finished(true));
}

TEST_F(ParticlesTest, BadCountsAreRefusedByTheSystem) {
    struct Case {
        double count, batch;
        const char* named; // what the message names
    };
    // Values are judged after truncation, so 0.9 and 0.5 count as 0 and are refused, but the
    // message quotes them as they were passed. The largest batch accepted is 32.
    const std::vector<Case> cases = {
        {0, 32, "particle count 0"},
        {0.9, 32, "particle count 0.9"},
        {-3, 32, "particle count -3"},
        {2e9, 32, "particle count 2e+09"},
        {4, 0, "batch size 0"},
        {4, -1, "batch size -1"},
        {4, 0.5, "batch size 0.5"},
        {4, 33, "batch size 33"},
        {4, 1e9, "batch size 1e+09"},
        {4, INFINITY, "batch size inf"},
        {5e7, 32, "particle count 5e+07"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.named);
        try {
            QIRNO_ParticleSystem system(qirno::detail::qirno_model_particle(), nullptr, c.count, c.batch);
            ADD_FAILURE() << "no exception";
        } catch (const QIRNO_Exception& e) {
            EXPECT_NE(e.Message.find(c.named), std::string::npos) << e.Message;
        }
    }
    // NaN compares false with every number, so a plain "less than 1" or "more than the limit"
    // check would let it through. It needs a refusal of its own.
    EXPECT_THROW(QIRNO_ParticleSystem(qirno::detail::qirno_model_particle(), nullptr, std::nan(""), 32),
                 QIRNO_Exception);
    EXPECT_THROW(QIRNO_ParticleSystem(nullptr, nullptr, 4), QIRNO_Exception);
    // The missing system is what is refused here. A null position is allowed, and many tests here
    // create their emitters with one.
    EXPECT_THROW(QIRNO_ParticleEmitter(nullptr, nullptr), QIRNO_Exception);
    // a fractional count is truncated
    QIRNO_ParticleSystem system(qirno::detail::qirno_model_particle(), nullptr, 3.7, 2.9);
    EXPECT_EQ(system.ParticleCount, 3);
    EXPECT_EQ(system.dynamic_batch()->Size, 2);
}

TEST_F(ParticlesTest, DestroyReleasesTheGridsOnceAndLeavesTheOtherEmittersRunning) {
    auto system = make_system(4);
    QIRNO_ParticleEmitter a(nullptr, system), b(nullptr, system);
    // The handles are copied first, so the checks after destroy do not depend on what it leaves in
    // the emitter's fields.
    const gm::DsGrid particles = a.Particles, compute = a.GridCompute;
    a.destroy();
    EXPECT_FALSE(gm::ds_grid_exists(particles));
    EXPECT_FALSE(gm::ds_grid_exists(compute));
    EXPECT_NO_THROW(a.destroy());
    // A destroyed emitter answers with an exception instead of touching grids that are gone, while
    // a second destroy does nothing.
    EXPECT_THROW(a.update(1000), QIRNO_Exception);
    EXPECT_THROW(a.spawn_particle(), QIRNO_Exception);
    // Both emitters share one system, so destroying a must leave the system and its batch intact
    // for b.
    EXPECT_TRUE(b.spawn_particle());
    b.update(1000);
    EXPECT_EQ(b.ParticlesAlive, 1);

    system->destroy();
    EXPECT_EQ(system->dynamic_batch(), nullptr);
    EXPECT_NO_THROW(system->destroy());
    // The particle spawned above is still alive in b, so submit has something to draw and needs
    // the batch that went with the system. Destroy a system only after the last draw of its
    // emitters.
    EXPECT_THROW(b.submit(), QIRNO_Exception);
}

} // namespace
} // namespace qirno_test
