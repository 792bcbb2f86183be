// Terrain collision against a flat and a tilted terrain, and the modules
// that read the collision mark.
#include "particles_fixture.hpp"

#include "qirno/particles/collision_modules.hpp"
#include "qirno/particles/force_modules.hpp"

#include <cmath>

namespace qirno_test {
namespace {

using P = QIRNO_EParticle;

// A height field over x and y from 0 to 10: z = base + slope x, normal
// (-slope, 0, 1) made unit; nothing outside.
class Ramp {
public:
    // The height is that of x alone, so y matters only for the bounds. With base 1 and slope 0.5
    // the surface at x = 4 lies at 1 + 0.5 * 4 = 3, the z the tilted cases expect.
    Ramp(double base, double slope) : base_(base), slope_(slope) {}
    std::optional<double> get_height(double x, double y) const {
        if (x < 0 || x > 10 || y < 0 || y > 10)
            return std::nullopt;
        return base_ + slope_ * x;
    }
    std::optional<QIRNO_Vec3> get_normal(double x, double y) const {
        // Asking get_height keeps one test for the edge, so a point has a normal exactly when it
        // has a height. Both edges belong to the field: x = 10 still gives a value and x = 11
        // gives none.
        if (!get_height(x, y))
            return std::nullopt;
        // The flat ramp gives (0, 0, 1), while slope 0.5 gives about (-0.447, 0, 0.894), leaning
        // back towards lower x.
        return QIRNO_Vec3(-slope_, 0, 1).Normalize();
    }

private:
    double base_, slope_;
};

struct Particle {
    QIRNO_Vec3 position, velocity;
    double bounce = 0;
};

// The new emitter puts its first particle in row 0, and the velocity and bounce are then written
// into that row by hand. The tests therefore read row 0 for the outcome.
std::shared_ptr<QIRNO_ParticleEmitter> one_particle(const std::shared_ptr<QIRNO_ParticleSystem>& system,
                                                    const Particle& p) {
    auto emitter = std::make_shared<QIRNO_ParticleEmitter>(nullptr, system);
    emitter->spawn_particle(p.position);
    gm::RealGridView v = gm::ds_grid_real_view(emitter->Particles);
    v.at(P::VelocityX, 0) = p.velocity.X;
    v.at(P::VelocityY, 0) = p.velocity.Y;
    v.at(P::VelocityZ, 0) = p.velocity.Z;
    v.at(P::Bounce, 0) = p.bounce;
    return emitter;
}

// The module's on_update is called directly with a delta of 0, without the emitter's own update,
// so a change in z or velocity comes from the collision and not from motion.
TEST_F(ParticlesTest, TerrainCollisionLiftsMarksAndBouncesOnlyWhatMovesIntoTheSurface) {
    const QIRNO_Vec3 tilt = QIRNO_Vec3(-0.5, 0, 1).Normalize();
    // Reflects v about the plane of the slope, v - 2 (v . n) n, and then scales the whole result
    // by the bounce. For (1, 0, -3) the dot product is about -3.13, and the mirrored velocity is
    // (-1.8, 0, 2.6), of the same length as before.
    auto mirrored = [&](QIRNO_Vec3 v, double b) { return v.Sub(tilt.Scale(2 * v.Dot(tilt))).Scale(b); };
    struct Case {
        const char* label;
        double slope;
        Particle particle;
        bool collides;
        double z;
        QIRNO_Vec3 velocity;
    };
    // The bounce scales the sideways speed too, which is why bounce 0 stops a particle that moved
    // at 3 and 4 across the floor. In the last case v . n is about 0.447, positive, so the
    // velocity is kept although its z is negative.
    const std::vector<Case> cases = {
        {"flat, falling, bounce 1", 0, {{5, 5, 0.5}, {3, 4, -5}, 1}, true, 1, {3, 4, 5}},
        {"flat, falling, bounce 0", 0, {{5, 5, 0.5}, {3, 4, -5}, 0}, true, 1, {0, 0, 0}},
        {"flat, half a bounce", 0, {{5, 5, -2}, {0, 0, -4}, 0.5}, true, 1, {0, 0, 2}},
        // already on its way out: lifted and marked, not sent back down
        {"flat, moving up below the surface", 0, {{5, 5, 0.5}, {0, 0, 2}, 1}, true, 1, {0, 0, 2}},
        {"flat, at the surface", 0, {{5, 5, 1}, {0, 0, -1}, 1}, false, 1, {0, 0, -1}},
        {"flat, below by the epsilon", 0, {{5, 5, 0.999995}, {0, 0, -1}, 1}, false, 0.999995, {0, 0, -1}},
        {"flat, above", 0, {{5, 5, 3}, {0, 0, -1}, 1}, false, 3, {0, 0, -1}},
        {"outside the terrain", 0, {{11, 5, -50}, {0, 0, -1}, 1}, false, -50, {0, 0, -1}},
        {"tilted, falling", 0.5, {{4, 1, 2}, {1, 0, -3}, 1}, true, 3, mirrored({1, 0, -3}, 1)},
        {"tilted, bounce 0.25", 0.5, {{4, 1, 2}, {0, 2, -3}, 0.25}, true, 3, mirrored({0, 2, -3}, 0.25)},
        // moving along the slope's normal away from it, though downward in z
        {"tilted, leaving the slope", 0.5, {{4, 1, 2}, {-2, 0, -0.5}, 1}, true, 3, {-2, 0, -0.5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        auto system = make_system(4);
        auto emitter = one_particle(system, c.particle);
        QIRNO_TerrainCollisionModule module(qirno_particle_terrain(std::make_shared<Ramp>(1, c.slope)));
        module.on_update(*emitter, 0);
        EXPECT_EQ(cell(*emitter, P::HasCollided, 0), c.collides ? 1 : 0);
        EXPECT_DOUBLE_EQ(cell(*emitter, P::PositionZ, 0), c.z);
        // The lift is straight up and not along the normal, so x stays put on a tilted surface as
        // well.
        EXPECT_DOUBLE_EQ(cell(*emitter, P::PositionX, 0), c.particle.position.X);
        // The unit normal carries rounding from its square root, so velocities are compared within
        // a tolerance.
        EXPECT_NEAR(cell(*emitter, P::VelocityX, 0), c.velocity.X, 1e-12);
        EXPECT_NEAR(cell(*emitter, P::VelocityY, 0), c.velocity.Y, 1e-12);
        EXPECT_NEAR(cell(*emitter, P::VelocityZ, 0), c.velocity.Z, 1e-12);
    }
    // A module made without a terrain leaves a particle alone at any depth: no mark and no lift.
    auto emitter = one_particle(make_system(4), {{5, 5, -1}, {0, 0, -1}, 1});
    QIRNO_TerrainCollisionModule().on_update(*emitter, 0);
    EXPECT_EQ(cell(*emitter, P::HasCollided, 0), 0);
    EXPECT_EQ(cell(*emitter, P::PositionZ, 0), -1);
}

// Modules run in the order they were added, so the same event module is placed on both sides of
// the terrain module. The last one has no callback, and the update must get through it too.
TEST_F(ParticlesTest, KillAndEventSeeTheMarksOfTheModulesBeforeThemOnly) {
    auto terrain = qirno_particle_terrain(std::make_shared<Ramp>(0, 0));
    std::vector<std::int64_t> before, after;
    auto system = make_system(8);
    system->add_modules(std::make_shared<QIRNO_CollisionEventModule>(
                            [&](QIRNO_ParticleEmitter&, std::int64_t row) { before.push_back(row); }),
                        std::make_shared<QIRNO_TerrainCollisionModule>(terrain),
                        std::make_shared<QIRNO_CollisionEventModule>(
                            [&](QIRNO_ParticleEmitter&, std::int64_t row) { after.push_back(row); }),
                        std::make_shared<QIRNO_CollisionKillModule>(), std::make_shared<QIRNO_CollisionEventModule>());
    QIRNO_ParticleEmitter emitter(nullptr, system);
    // Rows follow the order of spawning, so rows 0 and 2 start below the surface at height 0 and
    // rows 1 and 3 above it.
    for (double z : {-1.0, 2.0, -3.0, 4.0}) emitter.spawn_particle(QIRNO_Vec3(5, 5, z));
    emitter.update(1000);
    EXPECT_TRUE(before.empty());
    // This is compared before the second update, since the callback goes on appending to the same
    // list.
    EXPECT_EQ(after, (std::vector<std::int64_t>{0, 2}));
    // The kill module only takes the health to 0. The row stays in place for the rest of the
    // update, so modules after it still find the same row numbers.
    EXPECT_EQ(cell(emitter, P::HealthLeft, 0), 0);
    EXPECT_EQ(cell(emitter, P::HealthLeft, 1), 1);
    EXPECT_EQ(cell(emitter, P::HealthLeft, 2), 0);
    EXPECT_EQ(cell(emitter, P::HealthLeft, 3), 1);
    EXPECT_EQ(emitter.ParticlesAlive, 4); // removed at the next update
    emitter.update(1000);
    EXPECT_EQ(emitter.ParticlesAlive, 2);

    // with no live particle the kill module touches nothing, row 0 included
    QIRNO_ParticleEmitter empty(nullptr, make_system(2));
    // The mark and the health are set by hand in a row that holds no live particle. A module that
    // worked on row 0 without regard to the live count would turn the 0.5 into 0.
    set_cell(empty, P::HasCollided, 0, 1);
    set_cell(empty, P::HealthLeft, 0, 0.5);
    QIRNO_CollisionKillModule().on_update(empty, 0);
    EXPECT_EQ(cell(empty, P::HealthLeft, 0), 0.5);
}

// Time is in microseconds, so 300 updates of 16000 make 4.8 s. A fall from height 1 takes about
// 0.45 s, and with half the speed kept at each bounce the hops die out after about 1.4 s, well
// inside the run.
TEST_F(ParticlesTest, SparksUnderGravityComeToRestOnTheTerrain) {
    auto system = make_system(4);
    system->add_modules(
        std::make_shared<QIRNO_GravityModule>(),
        std::make_shared<QIRNO_TerrainCollisionModule>(qirno_particle_terrain(std::make_shared<Ramp>(0, 0))));
    auto emitter = one_particle(system, {{5, 5, 1}, {0, 0, 0}, 0.5});
    double lowest = 1;
    for (int i = 0; i < 300; ++i) {
        emitter->update(16000);
        // The lowest height is taken after each update, so a dip below the surface that was mended
        // before the end would still fail the test.
        lowest = std::min(lowest, cell(*emitter, P::PositionZ, 0));
    }
    // it never ends below the surface after an update and settles on it
    EXPECT_GE(cell(*emitter, P::PositionZ, 0), 0);
    EXPECT_NEAR(cell(*emitter, P::PositionZ, 0), 0, 1e-3);
    EXPECT_GE(lowest, 0);
}

} // namespace
} // namespace qirno_test
