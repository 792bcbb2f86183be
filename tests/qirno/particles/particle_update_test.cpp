// The emitter's update: clock and cycles, hook order, removal, and the
// velocity Verlet integration.
#include "particles_fixture.hpp"

#include "qirno/core/exception.hpp"
#include "qirno/particles/force_modules.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <numeric>
#include <random>

namespace qirno_test {
namespace {

using P = QIRNO_EParticle;
using Log = std::vector<std::string>;

// The acceleration is constant, so both half steps of the integration can be worked by hand. A
// velocity step adds (previous + current acceleration) * dt / 2, and a position step adds velocity
// * dt plus previous acceleration * dt^2 / 2. For Z with -10 and dt 0.1 the velocity goes 0, -0.5,
// -1.5 and the position 7, 7, 6.9.
TEST_F(ParticlesTest, VelocityVerletUnderGravityAfterOneAndTwoUpdates) {
    auto system = make_system(4);
    system->add_modules(std::make_shared<QIRNO_GravityModule>(std::make_shared<QIRNO_Vec3>(1, -2, -10)));
    QIRNO_ParticleEmitter emitter(nullptr, system);
    emitter.spawn_particle(QIRNO_Vec3(5, 6, 7));
    const double dt = 0.1;
    // update takes microseconds while the grid holds seconds, so 0.1 s is passed as 100000. The
    // conversion back may round, which is why TimeAlive is compared with a tolerance.
    emitter.update(dt * 1e6);
    // first update: no previous acceleration, so the particle has not moved
    EXPECT_DOUBLE_EQ(cell(emitter, P::PositionX, 0), 5);
    EXPECT_DOUBLE_EQ(cell(emitter, P::PositionZ, 0), 7);
    EXPECT_DOUBLE_EQ(cell(emitter, P::VelocityX, 0), 1 * dt / 2);
    EXPECT_DOUBLE_EQ(cell(emitter, P::VelocityY, 0), -2 * dt / 2);
    EXPECT_DOUBLE_EQ(cell(emitter, P::VelocityZ, 0), -10 * dt / 2);
    // The acceleration just used is kept as the previous one. Without it the second velocity step
    // would again add only half of a * dt.
    EXPECT_DOUBLE_EQ(cell(emitter, P::AccelerationPrevZ, 0), -10);
    EXPECT_NEAR(cell(emitter, P::TimeAlive, 0), dt, 1e-15);
    emitter.update(dt * 1e6);
    // second: moved by a dt^2, velocity 3 a dt / 2
    EXPECT_DOUBLE_EQ(cell(emitter, P::PositionX, 0), 5 + 1 * dt * dt);
    EXPECT_DOUBLE_EQ(cell(emitter, P::PositionY, 0), 6 - 2 * dt * dt);
    EXPECT_DOUBLE_EQ(cell(emitter, P::PositionZ, 0), 7 - 10 * dt * dt);
    EXPECT_DOUBLE_EQ(cell(emitter, P::VelocityZ, 0), 3 * -10 * dt / 2);
    EXPECT_NEAR(cell(emitter, P::TimeAlive, 0), 2 * dt, 1e-15);
    // a free row is never touched
    EXPECT_EQ(cell(emitter, P::VelocityZ, 1), 0);
    EXPECT_EQ(cell(emitter, P::TimeAlive, 1), 0);
}

// Both modules write into one log, so its order shows that all hooks of a run before the first
// hook of b, and that on_start, on_update and on_finish keep this order within a module. The hooks
// receive the delta in microseconds, as it was passed to update.
TEST_F(ParticlesTest, HooksRunModuleByModuleWithTheRawDeltaAndTheCycleFlags) {
    auto log = std::make_shared<Log>();
    auto system = make_system(4, 5, true);
    system->add_modules(std::make_shared<LogModule>("a", log), std::make_shared<LogModule>("b", log));
    QIRNO_ParticleEmitter emitter(nullptr, system);

    // on_start belongs to the update that moves the clock off 0. A zero delta leaves it there, so
    // the start is still due at the next update.
    emitter.update(0); // a zero delta starts nothing
    EXPECT_EQ(*log, (Log{"a.on_update(0)", "b.on_update(0)"}));
    log->clear();
    emitter.update(4.9e6);
    EXPECT_EQ(*log, (Log{"a.on_start", "a.on_update(4900000)", "b.on_start", "b.on_update(4900000)"}));
    log->clear();
    emitter.update(0.2e6); // 4.9 -> 5.1: the cycle ends and the clock restarts
    EXPECT_EQ(*log, (Log{"a.on_update(200000)", "a.on_finish", "b.on_update(200000)", "b.on_finish"}));
    // The 0.1 s past the Duration of 5 is dropped and not carried over: the clock is exactly 0,
    // which is also what makes the next update start a new cycle.
    EXPECT_EQ(emitter.time(), 0);
    log->clear();
    emitter.update(1e6);
    EXPECT_EQ(*log, (Log{"a.on_start", "a.on_update(1000000)", "b.on_start", "b.on_update(1000000)"}));
}

// Clock 0 plus 0.5 s reaches the Duration of 0.5 in a single update, so the start and the end are
// both due in it. The loop puts the clock back to 0, and the second pass must therefore log the
// same three calls as the first.
TEST_F(ParticlesTest, ADurationNoLongerThanTheDeltaStartsAndEndsEveryCycle) {
    auto log = std::make_shared<Log>();
    auto system = make_system(4, 0.5, true);
    system->add_modules(std::make_shared<LogModule>("a", log));
    QIRNO_ParticleEmitter emitter(nullptr, system);
    for (int i = 0; i < 2; ++i) {
        log->clear();
        emitter.update(0.5e6);
        EXPECT_EQ(*log, (Log{"a.on_start", "a.on_update(500000)", "a.on_finish"}));
        EXPECT_EQ(emitter.time(), 0);
    }
}

// Without a loop the clock runs on past Duration. It is then off 0, so on_start does not come
// again, but it is still at or past the end, so on_finish comes with each update as long as a
// particle lives.
TEST_F(ParticlesTest, AnExpiredEmitterFinishesEveryUpdateUntilItsLastParticleDiesThenIsInert) {
    auto log = std::make_shared<Log>();
    auto system = make_system(4, 1);
    auto module = std::make_shared<LogModule>("a", log);
    system->add_modules(module);
    QIRNO_ParticleEmitter emitter(nullptr, system);
    emitter.spawn_particle();
    emitter.update(1e6);
    emitter.update(1e6);
    // The first entry comes from spawn_particle itself, before any update. The second update adds
    // only on_update and on_finish.
    EXPECT_EQ(*log, (Log{"a.on_particle_start(0)", "a.on_start", "a.on_update(1000000)", "a.on_finish",
                         "a.on_update(1000000)", "a.on_finish"}));
    set_cell(emitter, P::HealthLeft, 0, 0);
    log->clear();
    emitter.update(1e6);
    // The dead particle is removed before the modules run, so its finish hook stands ahead of
    // on_update. This update still ends with on_finish, and only the one after it does nothing.
    EXPECT_EQ(*log, (Log{"a.on_particle_finish(0)", "a.on_update(1000000)", "a.on_finish"}));
    ASSERT_TRUE(emitter.finished(true));

    // finished: nothing changes any more, not even the clock
    log->clear();
    const double time = emitter.time();
    std::vector<std::vector<double>> rows;
    for (int r = 0; r < 4; ++r) rows.push_back(row_of(emitter, r));
    // The early return still hands back the emitter itself, so chained calls keep working on a
    // finished one.
    EXPECT_EQ(&emitter.update(1e6), &emitter);
    EXPECT_TRUE(log->empty());
    EXPECT_EQ(emitter.time(), time);
    for (int r = 0; r < 4; ++r) EXPECT_EQ(row_of(emitter, r), rows[static_cast<std::size_t>(r)]);
}

// Everything that could call a hook happens here: a spawn, a particle without health, a first
// update, and a delta of 1 s that passes the Duration of 0.1. An empty log therefore covers all
// five hooks of LogModule.
TEST_F(ParticlesTest, ADisabledModuleGetsNoHookOfAnyKind) {
    auto log = std::make_shared<Log>();
    auto system = make_system(4, 0.1);
    auto module = std::make_shared<LogModule>("a", log);
    module->Enabled = false;
    system->add_modules(module);
    QIRNO_ParticleEmitter emitter(nullptr, system);
    emitter.spawn_particle();
    set_cell(emitter, P::HealthLeft, 0, 0);
    emitter.update(1e6);
    EXPECT_TRUE(log->empty());
}

TEST_F(ParticlesTest, RemovalMovesTheLastRowInAndTestsTheRowAgain) {
    auto log = std::make_shared<Log>();
    auto system = make_system(5);
    system->add_modules(std::make_shared<LogModule>("a", log));
    QIRNO_ParticleEmitter emitter(nullptr, system);
    // The particle spawned as number i gets PositionX i and Id i, so both can be used below to
    // tell which particle a row holds after the moves.
    for (int i = 0; i < 5; ++i) emitter.spawn_particle(QIRNO_Vec3(i, 0, 0));
    // rows 2 and 4 die; row 4 is the last live row and moves into row 2
    set_cell(emitter, P::HealthLeft, 2, 0);
    set_cell(emitter, P::HealthLeft, 4, 0.000005); // within the epsilon of 0
    // Drops the five on_particle_start entries, so that indices 0 and 1 are the two removals.
    log->clear();
    emitter.update(0);
    EXPECT_EQ((*log)[0], "a.on_particle_finish(2)");
    // Row 2 is reported twice because row 4, moved into it, is dead as well. Stepping on to row 3
    // after the first move would leave a dead particle alive in row 2.
    EXPECT_EQ((*log)[1], "a.on_particle_finish(2)");
    EXPECT_EQ(emitter.ParticlesAlive, 3);
    EXPECT_EQ(cell(emitter, P::PositionX, 2), 3); // the particle of row 3, moved
    EXPECT_EQ(cell(emitter, P::Id, 2), 3);
    for (int r = 3; r < 5; ++r) EXPECT_EQ(cell(emitter, P::IsAlive, r), 0) << "row " << r;
    // Ids are swapped and not copied. Row 4 first takes Id 2 and gives 4 to row 2, then row 3
    // takes that 4 and gives its own 3. Each Id thus stays in the grid exactly once.
    EXPECT_EQ(cell(emitter, P::Id, 3), 4);
    EXPECT_EQ(cell(emitter, P::Id, 4), 2);
}

// Health is tested at the head of update, before the module pass. A module that sets it to 0 is
// too late for the current update, and the removal falls to the next one.
TEST_F(ParticlesTest, AParticleKilledDuringTheModulePassLivesUntilTheNextUpdate) {
    struct Kill : QIRNO_ParticleModule {
        void on_update(QIRNO_ParticleEmitter& e, double) override {
            gm::ds_grid_set_region(e.Particles, P::HealthLeft, 0, P::HealthLeft, 0, 0.0);
        }
    };
    auto system = make_system(4);
    system->add_modules(std::make_shared<Kill>());
    QIRNO_ParticleEmitter emitter(nullptr, system);
    emitter.spawn_particle();
    emitter.update(1000);
    EXPECT_EQ(emitter.ParticlesAlive, 1);
    emitter.update(1000);
    EXPECT_EQ(emitter.ParticlesAlive, 0);
}

// The position step, which also advances TimeAlive, comes before the modules, and the velocity
// step comes after them. A particle born in on_start misses the first but gets the second. Its
// previous acceleration is 0, so the velocity is (0 - 4) * 0.5 / 2 = -1.
TEST_F(ParticlesTest, ParticlesSpawnedByAHookGetHalfTheVelocityStepOfTheModulesAfterThem) {
    struct Spawner : QIRNO_ParticleModule {
        void on_start(QIRNO_ParticleEmitter& e) override { e.spawn_particle(); }
    };
    auto system = make_system(4);
    // The spawner has to stand before the gravity: the particle must be in the grid when the
    // gravity module runs.
    system->add_modules(std::make_shared<Spawner>(),
                        std::make_shared<QIRNO_GravityModule>(std::make_shared<QIRNO_Vec3>(0, 0, -4)));
    QIRNO_ParticleEmitter emitter(nullptr, system);
    emitter.update(0.5e6);
    ASSERT_EQ(emitter.ParticlesAlive, 1);
    EXPECT_EQ(cell(emitter, P::TimeAlive, 0), 0); // no position step this update
    EXPECT_DOUBLE_EQ(cell(emitter, P::VelocityZ, 0), -4 * 0.5 / 2);
}

// Compares the Id of each live row with the one noted at its birth, through 400 rounds of random
// spawns and kills. A removal that moved a row without its Id, or an overwrite that lost one,
// would break either the sorted list or the lookup by tag.
TEST_F(ParticlesTest, IdsStayAPermutationAndTravelWithTheirParticlesUnderRandomSpawnsAndKills) {
    // tags each new particle in its Drag column and notes the Id it got
    struct Tagger : QIRNO_ParticleModule {
        std::map<double, double> idOfTag;
        double nextTag = 1;
        void on_particle_start(QIRNO_ParticleEmitter& e, std::int64_t row) override {
            gm::RealGridView view = gm::ds_grid_real_view(e.Particles);
            // The tag lies in a grid column, so it moves with the rest of the row on a removal and
            // still names the same particle afterwards.
            view.at(P::Drag, row) = nextTag;
            idOfTag[nextTag++] = view.at(P::Id, row);
        }
    };
    constexpr int rows = 24;
    auto tagger = std::make_shared<Tagger>();
    auto system = make_system(rows, 5, true);
    system->add_modules(tagger);
    QIRNO_ParticleEmitter emitter(nullptr, system);
    // The output of mt19937 for a given seed is fixed by the C++ standard, so a failing round can
    // be repeated.
    std::mt19937 script(99);
    for (int round = 0; round < 400; ++round) {
        // Spawns average 2 a round and kills at most 1.5, so the live count drifts up until the 24
        // rows are full and new particles have to take live rows.
        const int spawns = static_cast<int>(script() % 5);
        for (int s = 0; s < spawns; ++s) emitter.spawn_particle();
        const int kills = static_cast<int>(script() % 4);
        for (int k = 0; k < kills && emitter.ParticlesAlive > 0; ++k)
            set_cell(emitter, P::HealthLeft, static_cast<std::int64_t>(script() % emitter.ParticlesAlive), 0);
        emitter.update(1000);

        std::vector<double> ids;
        for (int r = 0; r < rows; ++r) ids.push_back(cell(emitter, P::Id, r));
        std::sort(ids.begin(), ids.end());
        std::vector<double> expected(rows);
        std::iota(expected.begin(), expected.end(), 0.0);
        ASSERT_EQ(ids, expected) << "round " << round;
        // Live rows lie without gaps from 0 up to ParticlesAlive, and the rows behind them are
        // marked free.
        for (std::int64_t r = 0; r < emitter.ParticlesAlive; ++r) {
            ASSERT_EQ(cell(emitter, P::IsAlive, r), 1);
            ASSERT_EQ(tagger->idOfTag.at(cell(emitter, P::Drag, r)), cell(emitter, P::Id, r)) << "round " << round;
        }
        for (std::int64_t r = emitter.ParticlesAlive; r < rows; ++r) ASSERT_EQ(cell(emitter, P::IsAlive, r), 0);
    }
    EXPECT_GT(tagger->nextTag, 500); // the ring overwrote live rows too
}

// One such delta would leave the clock and the positions NaN or infinite for
// good.
TEST_F(ParticlesTest, ADeltaThatIsNotAFiniteNumberIsRefusedWithNothingChanged) {
    const double infinity = std::numeric_limits<double>::infinity();
    const std::vector<std::pair<double, const char*>> cases = {
        {std::nan(""), "nan"}, {infinity, "inf"}, {-infinity, "-inf"}};
    for (auto [delta, named] : cases) {
        SCOPED_TRACE(named);
        auto log = std::make_shared<Log>();
        auto system = make_system(4, 1);
        system->add_modules(std::make_shared<LogModule>("m", log));
        QIRNO_ParticleEmitter emitter(nullptr, system);
        emitter.spawn_particle();
        emitter.update(0.5e6);
        const std::vector<double> row = row_of(emitter, 0);
        log->clear();
        try {
            emitter.update(delta);
            ADD_FAILURE() << "no exception";
        } catch (const QIRNO_Exception& e) {
            // The message must name the value as well, for example "delta time -inf".
            EXPECT_NE(e.Message.find(std::string("delta time ") + named), std::string::npos) << e.Message;
        }
        EXPECT_EQ(emitter.time(), 0.5);
        EXPECT_EQ(row_of(emitter, 0), row);
        EXPECT_TRUE(log->empty());
        // 0.5 + 0.5 reaches the Duration of 1, which shows that the emitter can still be used
        // after the exception.
        emitter.update(0.5e6); // the cycle still ends
        EXPECT_TRUE(emitter.finished());
    }
}

// Nothing in the update checks the delta's sign: a negative one runs every
// step with it, the start flag and the integration included.
TEST_F(ParticlesTest, ANegativeDeltaStepsTheClockBackAsAnyOtherDelta) {
    auto log = std::make_shared<Log>();
    auto system = make_system(4, 1);
    system->add_modules(std::make_shared<LogModule>("m", log));
    QIRNO_ParticleEmitter emitter(nullptr, system);
    emitter.spawn_particle();
    set_cell(emitter, P::VelocityX, 0, 2);
    // The spawn has already logged on_particle_start, which is not part of what is compared.
    log->clear();

    EXPECT_EQ(&emitter.update(-0.2e6), &emitter);
    EXPECT_EQ(*log, (Log{"m.on_start", "m.on_update(-200000)"}));
    EXPECT_DOUBLE_EQ(emitter.time(), -0.2);
    EXPECT_DOUBLE_EQ(cell(emitter, P::TimeAlive, 0), -0.2);
    // 2 units per second for -0.2 s moves the particle back from 0 to -0.4.
    EXPECT_DOUBLE_EQ(cell(emitter, P::PositionX, 0), -0.4);

    log->clear();
    emitter.update(0.5e6); // the clock is off 0: no second start
    EXPECT_EQ(*log, (Log{"m.on_update(500000)"}));
    EXPECT_DOUBLE_EQ(emitter.time(), 0.3);
    log->clear();
    // The clock went 0, -0.2, 0.3 and now reaches the Duration of 1, where on_finish is due.
    emitter.update(0.7e6);
    EXPECT_EQ(*log, (Log{"m.on_update(700000)", "m.on_finish"}));
}

} // namespace
} // namespace qirno_test
