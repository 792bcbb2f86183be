// Spawn shapes against the draws they take: each expectation replays the
// generator under the same seed in the order the module draws.
#include "particles_fixture.hpp"

#include "engine/core/math.hpp"
#include "qirno/particles/spawn_shape_modules.hpp"

#include <cmath>

namespace qirno_test {
namespace {

using P = QIRNO_EParticle;

// Reads the place from the property grid, where the spawn modules leave their result.
QIRNO_Vec3 spawned_at(const QIRNO_ParticleEmitter& e, std::int64_t row) {
    const gm::RealGridView v = gm::ds_grid_real_view(e.Particles);
    return {v.at(P::PositionX, row), v.at(P::PositionY, row), v.at(P::PositionZ, row)};
}

// The draws are x, y and z of a direction and then, only for a point inside, a distance. Changing
// their order or number changes what a given seed produces.
TEST_F(ParticlesTest, TheSphereOffsetFollowsItsThreeOrFourDraws) {
    struct Case {
        const char* label;
        double radius;
        bool inside;
    };
    for (const Case& c : {Case{"on the surface", 2, false}, Case{"inside", 2, true}, Case{"radius 0", 0, true},
                          Case{"negative radius", -1.5, false}}) {
        SCOPED_TRACE(c.label);
        gm::random_set_seed(77);
        const double dx = gm::random_range(-1, 1), dy = gm::random_range(-1, 1), dz = gm::random_range(-1, 1);
        // The condition decides whether a fourth draw happens at all; a surface point uses the
        // radius as it is.
        const double distance = c.inside ? gm::random(c.radius) : c.radius;
        const double after = gm::random(1); // the draw that comes next
        // Divides by the direction's length and multiplies by the distance. A radius of -1.5 makes
        // the scale negative, so the point lies on the opposite side, still 1.5 away.
        const double scale = distance / gm::point_distance_3d(0, 0, 0, dx, dy, dz);

        auto system = make_system(4);
        system->add_modules(std::make_shared<QIRNO_SphereEmissionModule>(c.radius, c.inside));
        QIRNO_ParticleEmitter emitter(std::make_shared<QIRNO_Vec3>(10, 20, 30), system);
        // Seeded again only after the emitter is built, so the spawn starts at the same draw as
        // the replay above.
        gm::random_set_seed(77);
        emitter.spawn_particle();
        const QIRNO_Vec3 p = spawned_at(emitter, 0);
        // The offset is added to the emitter's own position (10, 20, 30).
        EXPECT_DOUBLE_EQ(p.X, 10 + dx * scale);
        EXPECT_DOUBLE_EQ(p.Y, 20 + dy * scale);
        EXPECT_DOUBLE_EQ(p.Z, 30 + dz * scale);
        EXPECT_EQ(gm::random(1), after) << "the module took another number of draws";
        if (!c.inside) {
            // The distance is never negative, hence the absolute radius.
            EXPECT_NEAR(p.Sub(QIRNO_Vec3(10, 20, 30)).Length(), std::fabs(c.radius), 1e-6);
        }
    }
}

TEST_F(ParticlesTest, TheBoxOffsetTakesFourDrawsAndLandsInOrOnTheBox) {
    struct Case {
        const char* label;
        QIRNO_Vec3 min, max;
        bool inside;
    };
    const std::vector<Case> cases = {
        {"inside", {-1, -2, -3}, {1, 2, 3}, true},
        {"on the surface", {-1, -2, -3}, {1, 2, 3}, false},
        {"corners swapped on x", {1, 0, 0}, {-1, 1, 1}, true},
        {"a box away from the origin", {2, 0, 0}, {3, 1, 1}, false},
        {"a point", {0.25, -0.5, 4}, {0.25, -0.5, 4}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        for (std::uint32_t seed = 1; seed <= 40; ++seed) {
            gm::random_set_seed(seed);
            // The face is drawn first, and also for a point inside, where it is not used. Leaving
            // it out there would shift the three draws that follow.
            const int face = gm::choose(0, 1, 2);
            const double lo[3] = {c.min.X, c.min.Y, c.min.Z}, hi[3] = {c.max.X, c.max.Y, c.max.Z};
            double expected[3];
            // Each axis takes one draw in the order x, y, z. With face 0 on the surface of the
            // second case, x is either -1 or 1, while y is spread over -2 to 2 and z over -3 to 3.
            for (int k = 0; k < 3; ++k)
                expected[k] = !c.inside && face == k ? gm::choose(lo[k], hi[k]) : gm::random_range(lo[k], hi[k]);
            const double after = gm::random(1);

            auto system = make_system(4);
            system->add_modules(std::make_shared<QIRNO_AABBEmissionModule>(
                std::make_shared<QIRNO_Vec3>(c.min), std::make_shared<QIRNO_Vec3>(c.max), c.inside));
            // Without a position the emitter adds nothing, so the particle's place equals the
            // offset exactly.
            QIRNO_ParticleEmitter emitter(nullptr, system);
            gm::random_set_seed(seed);
            emitter.spawn_particle();
            const QIRNO_Vec3 p = spawned_at(emitter, 0);
            ASSERT_EQ(p.X, expected[0]);
            ASSERT_EQ(p.Y, expected[1]);
            ASSERT_EQ(p.Z, expected[2]);
            // Equal only if the module took exactly four draws, as the replay did.
            ASSERT_EQ(gm::random(1), after);
            const double at[3] = {p.X, p.Y, p.Z};
            bool onAFace = false;
            for (int k = 0; k < 3; ++k) {
                // The corners may be swapped, as on x in the third case, so the bounds are sorted
                // before the check.
                ASSERT_GE(at[k], std::min(lo[k], hi[k]));
                ASSERT_LE(at[k], std::max(lo[k], hi[k]));
                // Exact equality works because a chosen face coordinate is the bound itself, not a
                // computed value.
                onAFace = onAFace || at[k] == lo[k] || at[k] == hi[k];
            }
            if (!c.inside) {
                ASSERT_TRUE(onAFace);
            }
        }
    }
}

TEST_F(ParticlesTest, TheBoxKeepsTheCallersVectors) {
    auto min = std::make_shared<QIRNO_Vec3>(1, 1, 1);
    QIRNO_AABBEmissionModule module(min, min);
    EXPECT_EQ(module.Min, min);
    // Default corners belong to each module: changing a's must not reach b's.
    QIRNO_AABBEmissionModule a, b;
    a.Min->X = 7;
    EXPECT_EQ(b.Min->X, -0.5);
    EXPECT_EQ(a.Max->Y, 0.5);
}

TEST_F(ParticlesTest, MixSpeedRescalesTheVelocityAlongItsDirection) {
    // gives the new particle the velocity of the case first
    struct Push : QIRNO_ParticleModule {
        QIRNO_Vec3 v;
        void on_particle_start(QIRNO_ParticleEmitter& e, std::int64_t row) override {
            gm::RealGridView view = gm::ds_grid_real_view(e.Particles);
            view.at(P::VelocityX, row) = v.X;
            view.at(P::VelocityY, row) = v.Y;
            view.at(P::VelocityZ, row) = v.Z;
        }
    };
    struct Case {
        const char* label;
        QIRNO_Vec3 velocity;
        double from, to;
        QIRNO_Vec3 expected; // for a draw u; see below
    };
    // Push draws nothing, so the speed is the first draw after the seed. The replay takes that
    // draw and blends 2 to 4 with it.
    gm::random_set_seed(5);
    const double u = gm::random(1);
    const double speed = gm::lerp(2, 4, u);
    // The velocity is multiplied by speed over its length, with the length taken as at least
    // 0.001. (3, 0, 4) has length 5 and becomes (0.6, 0, 0.8); 0.0005 * 10 / 0.001 is 5, not 10;
    // and a particle at rest stays at zero instead of dividing by zero.
    const std::vector<Case> cases = {
        {"defaults give speed 1", {3, 0, 4}, 1, 1, {0.6, 0, 0.8}},
        {"a range from 2 to 4", {0, -2, 0}, 2, 4, {0, -speed, 0}},
        {"slower than the floor", {0.0005, 0, 0}, 10, 10, {5, 0, 0}},
        {"at rest", {0, 0, 0}, 10, 10, {0, 0, 0}},
        {"a negative speed reverses", {0, 0, 2}, -3, -3, {0, 0, -3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        auto push = std::make_shared<Push>();
        push->v = c.velocity;
        auto system = make_system(4);
        // Push must come first, since the speed module rescales the velocity it finds.
        system->add_modules(push, std::make_shared<QIRNO_MixSpeedModule>(c.from, c.to));
        QIRNO_ParticleEmitter emitter(nullptr, system);
        gm::random_set_seed(5);
        emitter.spawn_particle();
        EXPECT_NEAR(cell(emitter, P::VelocityX, 0), c.expected.X, 1e-12);
        EXPECT_NEAR(cell(emitter, P::VelocityY, 0), c.expected.Y, 1e-12);
        EXPECT_NEAR(cell(emitter, P::VelocityZ, 0), c.expected.Z, 1e-12);
    }
    // With one argument, To takes the same value as From.
    QIRNO_MixSpeedModule one(3);
    EXPECT_EQ(one.To, 3);
}

} // namespace
} // namespace qirno_test
