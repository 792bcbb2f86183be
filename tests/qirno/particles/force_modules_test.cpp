// Gravity, drag and the attractor, each on hand-worked rows.
#include "particles_fixture.hpp"

#include "qirno/particles/force_modules.hpp"

namespace qirno_test {
namespace {

using P = QIRNO_EParticle;

// An emitter with one live particle per row given: position, velocity, mass
// and drag; the accelerations cleared as the update leaves them.
struct Row {
    // The defaults give a particle that forces can move and drag does not slow, so a case names
    // only what it is about.
    QIRNO_Vec3 position, velocity;
    double mass = 1, drag = 0;
};

// Lets a test call a module's on_update on prepared rows and read the acceleration it wrote, with
// no integration in between.
class ForceModules : public ParticlesTest {
protected:
    // Spawning fills free rows in order, so rows[i] ends up in grid row i. This holds only while
    // there are no more rows than slots, since further spawns overwrite earlier particles. An
    // empty list gives an emitter with no live particle.
    std::shared_ptr<QIRNO_ParticleEmitter> emitter_with(const std::vector<Row>& rows, std::int64_t slots = 8) {
        auto emitter = std::make_shared<QIRNO_ParticleEmitter>(std::make_shared<QIRNO_Vec3>(), make_system(slots));
        for (std::size_t i = 0; i < rows.size(); ++i) {
            // The spawn comes first because it claims the row; the values below are then written
            // over it.
            emitter->spawn_particle(rows[i].position);
            const auto r = static_cast<std::int64_t>(i);
            set_cell(*emitter, P::VelocityX, r, rows[i].velocity.X);
            set_cell(*emitter, P::VelocityY, r, rows[i].velocity.Y);
            set_cell(*emitter, P::VelocityZ, r, rows[i].velocity.Z);
            set_cell(*emitter, P::Mass, r, rows[i].mass);
            set_cell(*emitter, P::Drag, r, rows[i].drag);
        }
        return emitter;
    }
    static QIRNO_Vec3 acceleration(const QIRNO_ParticleEmitter& e, std::int64_t row) {
        return {cell(e, P::AccelerationX, row), cell(e, P::AccelerationY, row), cell(e, P::AccelerationZ, row)};
    }
};

void expect_vec(const QIRNO_Vec3& actual, const QIRNO_Vec3& expected) {
    EXPECT_NEAR(actual.X, expected.X, 1e-12);
    EXPECT_NEAR(actual.Y, expected.Y, 1e-12);
    EXPECT_NEAR(actual.Z, expected.Z, 1e-12);
}

// Row 1 has mass 0 and still gets the full -9.8, as gravity is an acceleration and is not divided
// by mass. Row 2 holds no particle and must stay at 0.
TEST_F(ForceModules, GravityAddsToEveryLiveRowWhateverItsMassAndReadsTheVectorAfresh) {
    auto emitter = emitter_with({{{}, {}, 1}, {{}, {}, 0}});
    QIRNO_GravityModule gravity;
    gravity.on_update(*emitter, 0);
    expect_vec(acceleration(*emitter, 0), {0, 0, -9.8});
    expect_vec(acceleration(*emitter, 1), {0, 0, -9.8});
    expect_vec(acceleration(*emitter, 2), {0, 0, 0});
    // The vector is changed in place and the module called again without clearing the
    // accelerations. Z therefore doubles to -19.6, while X shows only the 2 of the second call.
    gravity.Gravity->X = 2;
    gravity.on_update(*emitter, 0);
    expect_vec(acceleration(*emitter, 0), {2, 0, -19.6});

    auto none = emitter_with({});
    gravity.on_update(*none, 0);
    expect_vec(acceleration(*none, 0), {0, 0, 0}); // row 0 of an empty emitter is left alone
}

// Each axis gets half its squared speed times drag over mass, against its direction. For velocity
// 4, mass 2 and drag 0.5 that is 0.5 * 16 * 0.5 / 2 = 2, so -2.
TEST_F(ForceModules, DragSlowsEachAxisByItsOwnSquare) {
    struct Case {
        const char* label;
        Row row;
        QIRNO_Vec3 expected;
    };
    // A mass at or near 0 means no drag at all. Dividing by 0.000005 would give an acceleration of
    // 2.5 million on each axis.
    const std::vector<Case> cases = {
        {"per-axis squares", {{}, {2, -3, 0}, 1, 1}, {-2, 4.5, 0}},
        {"mass 2, drag 0.5", {{}, {4, 0, -1}, 2, 0.5}, {-2, 0, 0.125}},
        {"the spawn drag 0", {{}, {5, 5, 5}, 1, 0}, {0, 0, 0}},
        {"mass 0", {{}, {5, 5, 5}, 0, 1}, {0, 0, 0}},
        {"mass within the epsilon of 0", {{}, {5, 5, 5}, 0.000005, 1}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        auto emitter = emitter_with({c.row});
        QIRNO_DragModule().on_update(*emitter, 0);
        expect_vec(acceleration(*emitter, 0), c.expected);
    }
}

// The pull is force * (1 - distance / radius) / mass, directed at the point. Halfway out with
// force 4 and mass 2 it is 4 * 0.5 / 2 = 1.
TEST_F(ForceModules, TheAttractorPullsWithALinearFalloff) {
    struct Case {
        const char* label;
        double radius, force;
        Row row;
        QIRNO_Vec3 expected;
    };
    // Beyond the radius the falloff turns negative, so without a cutoff the particle at 2.1 would
    // be pushed away by 0.2 rather than left alone.
    const std::vector<Case> cases = {
        {"halfway, mass 2", 2, 4, {{1, 0, 0}, {}, 2}, {-1, 0, 0}},
        {"diagonal", 10, 5, {{0, 3, 4}, {}, 1}, {0, -0.6 * 2.5, -0.8 * 2.5}},
        {"a negative force pushes", 2, -4, {{1, 0, 0}, {}, 2}, {1, 0, 0}},
        {"at the radius: processed, 0", 2, 4, {{0, 2, 0}, {}, 1}, {0, 0, 0}},
        {"beyond the radius", 2, 4, {{0, 2.1, 0}, {}, 1}, {0, 0, 0}},
        {"mass 0", 2, 4, {{1, 0, 0}, {}, 0}, {0, 0, 0}},
        {"a negative radius reaches nothing", -1, 4, {{0.5, 0, 0}, {}, 1}, {0, 0, 0}},
        // a particle at the point has no direction: left alone, not NaN
        {"at the point", 2, 4, {{0, 0, 0}, {}, 1}, {0, 0, 0}},
        {"radius about 0", 0.000001, 4, {{0.0000005, 0, 0}, {}, 1}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        auto emitter = emitter_with({c.row});
        QIRNO_AttractorModule(std::make_shared<QIRNO_Vec3>(), false, c.radius, c.force).on_update(*emitter, 0);
        expect_vec(acceleration(*emitter, 0), c.expected);
    }
}

// The position given to a relative attractor is an offset from the emitter, added at each call.
TEST_F(ForceModules, ARelativeAttractorFollowsTheEmitter) {
    auto emitter = emitter_with({{{5, 0, 0}, {}, 1}});
    QIRNO_AttractorModule attractor(std::make_shared<QIRNO_Vec3>(1, 0, 0), true, 4, 2);
    attractor.on_update(*emitter, 0);
    expect_vec(acceleration(*emitter, 0), {0, 0, 0}); // the point is (1, 0, 0): 4 away, at the radius
    // Moving the emitter puts the point at (3, 0, 0), 2 away from the particle, so half the force
    // of 2 acts. The first call added 0, so nothing from it is mixed into this result.
    emitter->Position->X = 2;
    attractor.on_update(*emitter, 0);
    expect_vec(acceleration(*emitter, 0), {-2 * (1 - 2.0 / 4), 0, 0});
    expect_vec(*attractor.position_real(), {3, 0, 0});
    // The sum must be in a vector of its own: written into Position, it would add the emitter's
    // place to the offset again at each call. These checks compare pointers, not coordinates.
    EXPECT_NE(attractor.position_real(), attractor.Position);

    QIRNO_AttractorModule absolute(nullptr, false);
    // With no emitter to add, the absolute attractor hands out its own Position.
    EXPECT_EQ(absolute.position_real(), absolute.Position);
}

// Unshaped particles spawn at the emitter's position, where a relative
// attractor with no offset sits: they must not turn into NaN.
TEST_F(ForceModules, ParticlesSpawnedAtTheAttractorStayFinite) {
    auto system = make_system(4);
    system->add_modules(std::make_shared<QIRNO_AttractorModule>());
    QIRNO_ParticleEmitter emitter(std::make_shared<QIRNO_Vec3>(1, 2, 3), system);
    emitter.spawn_particle();
    emitter.update(16000);
    emitter.update(16000);
    // NaN compares equal to nothing, itself included, so a single bad division that reached
    // position or velocity would fail here. The particle is expected exactly where it spawned, at
    // rest.
    for (int c : {P::PositionX, P::PositionY, P::PositionZ, P::VelocityX, P::VelocityY, P::VelocityZ})
        EXPECT_EQ(cell(emitter, c, 0), c == P::PositionX ? 1 : c == P::PositionY ? 2 : c == P::PositionZ ? 3 : 0);
}

} // namespace
} // namespace qirno_test
