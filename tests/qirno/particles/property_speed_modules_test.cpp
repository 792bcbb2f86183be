/*
 * Checks the modules that blend a property between To and From by how fast a particle moves. The
 * speed is the length of the three velocity cells, and its place between Min and Max gives the
 * factor, held to 0..1. The first two tests write the velocity by hand after a spawn and call
 * on_update once, comparing with values worked out in the table. The last one runs a whole update
 * to show that a module sees the velocity left by those before it in the list.
 */
#include "qirno/particles/property_speed_modules.hpp"

#include "property_test_support.hpp"
#include "support/debug_capture.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

namespace {

using P = QIRNO_EParticle;
using qirno_test::cell;
using qirno_test::cells;
using qirno_test::property_emitter;
using qirno_test::set_cell;

// Velocities, speed bounds and the factor worked by hand; the module blends
// To (2, 4, 6) at factor 0 with From (10, 20, 30) at factor 1.
TEST(MixFromSpeedPropertyModules, FollowTheSpeedFromToWhenSlowToFromWhenFast) {
    // The factor is (speed - min) / (max - min) held to 0..1, with NaN counted as 0.
    struct Row {
        const char* label;
        double min, max;
        QIRNO_Vec3 velocity;
        double factor;
    };
    // (3, 4, 0) has length 5, and 5 / 10 gives 0.5. With Min 3 above Max 1 the direction turns
    // round: speed 0.5 gives -2.5 / -2 = 1.25, held at 1, and speed 4 gives 1 / -2, held at 0.
    // With both at 2 the division is by zero: faster is plus infinity, slower minus infinity, and
    // exactly 2 is 0 / 0.
    const std::vector<Row> rows = {
        {"speed 5 of 0 to 10", 0, 10, {3, 4, 0}, 0.5},
        {"at rest", 0, 10, {0, 0, 0}, 0},
        {"past Max is held at From", 0, 10, {0, 0, 12}, 1},
        {"signs do not count: -Y", 0, 10, {0, -2, 0}, 0.2},
        {"signs do not count: -X", 0, 10, {-2, 0, 0}, 0.2},
        {"below Min 1 of 1 to 3", 1, 3, {0.5, 0, 0}, 0},
        {"mid way of 1 to 3", 1, 3, {0, 2, 0}, 0.5},
        {"above Max of 1 to 3", 1, 3, {0, 0, 4}, 1},
        {"Min above Max, slow: From", 3, 1, {0.5, 0, 0}, 1},
        {"Min above Max, mid way", 3, 1, {0, 2, 0}, 0.5},
        {"Min above Max, fast: To", 3, 1, {0, 0, 4}, 0},
        {"Min equal to Max, faster: From", 2, 2, {3, 0, 0}, 1},
        {"Min equal to Max, slower: To", 2, 2, {1, 0, 0}, 0},
        {"Min equal to Max, at it: 0 / 0 counts as 0", 2, 2, {2, 0, 0}, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.label);
        // The bounds belong to the module, so each row of the table needs a module and an emitter
        // of its own.
        auto module = std::make_shared<QIRNO_MixVec3FromSpeedModule>(
            P::ScaleX, std::make_shared<QIRNO_Vec3>(10, 20, 30), std::make_shared<QIRNO_Vec3>(2, 4, 6), r.min, r.max);
        // Room for two particles with one spawned leaves row 1 free for the check on stray writes.
        auto emitter = property_emitter({module}, 2);
        emitter->spawn_particle();
        // Written after the spawn, which resets the velocity cells to their defaults.
        set_cell(*emitter, P::VelocityX, 0, r.velocity.X);
        set_cell(*emitter, P::VelocityY, 0, r.velocity.Y);
        set_cell(*emitter, P::VelocityZ, 0, r.velocity.Z);
        const std::vector<double> freeBefore = cells(*emitter, 0, 1, P::SIZE);
        module->on_update(*emitter, 0);
        const double f = r.factor;
        // A tolerance is needed as 0.2 is not exact in binary; it stands for 2 + 8 * 0.2 = 3.6,
        // then 7.2 and 10.8.
        qirno_test::expect_near_all(cells(*emitter, P::ScaleX, 0, 3), {2 + 8 * f, 4 + 16 * f, 6 + 24 * f});
        EXPECT_EQ(cells(*emitter, 0, 1, P::SIZE), freeBefore) << "a free row is never written";
    }
}

// Every class of the family at speed 0.25 with the default Min 0 and Max 1.
TEST(MixFromSpeedPropertyModules, EveryKindBlendsToTowardsFrom) {
    // quarter holds the cells expected from column first on, and its length decides how many are
    // read.
    struct Case {
        const char* label;
        std::function<std::shared_ptr<QIRNO_ParticleModule>()> make;
        int first;
        std::vector<double> quarter;
        std::size_t reports = 0;
    };
    // A quarter of the half turn used below is 45 degrees; a quaternion holds half of that, pi /
    // 8.
    const double s = std::sin(M_PI / 8), c = std::cos(M_PI / 8);
    const std::vector<Case> cases = {
        {"real", [] { return std::make_shared<QIRNO_MixRealFromSpeedModule>(P::Mass, 4.0, 8.0); }, P::Mass, {7}},
        {"vec2",
         [] {
             return std::make_shared<QIRNO_MixVec2FromSpeedModule>(P::ScaleX, std::make_shared<QIRNO_Vec2>(4, 8),
                                                                   std::make_shared<QIRNO_Vec2>(0, 0));
         },
         P::ScaleX,
         {1, 2}},
        {"vec4",
         [] {
             return std::make_shared<QIRNO_MixVec4FromSpeedModule>(
                 P::ColorR, std::make_shared<QIRNO_Vec4>(4, 8, 12, 16), std::make_shared<QIRNO_Vec4>(0, 0, 0, 0));
         },
         P::ColorR,
         {1, 2, 3, 4}},
        {"colour, unrounded",
         [] {
             // From weighs 0.25 and To 0.75, so red is 63.75 and blue 191.25, with no rounding to
             // whole channel values.
             return std::make_shared<QIRNO_MixColorFromSpeedModule>(
                 P::ColorR, std::make_shared<QIRNO_Color>(255, 0, 0, 1), std::make_shared<QIRNO_Color>(0, 0, 255, 0));
         },
         P::ColorR,
         {63.75, 0, 191.25, 0.25}},
        {"quaternion along the arc",
         [] {
             auto from = std::make_shared<QIRNO_Quaternion>();
             from->FromAxisAngle(QIRNO_Vec3(0, 0, 1), 180);
             return std::make_shared<QIRNO_MixQuaternionFromSpeedModule>(P::RotationX, from,
                                                                         std::make_shared<QIRNO_Quaternion>());
         },
         P::RotationX,
         {0, 0, -s, c}},
        {"quaternion below Min: To, normalised",
         [] {
             // Speed 0.25 is below Min 0.5, so the factor is held at 0 and the result is To. Its
             // length of 2 is brought to 1 even though nothing is blended.
             return std::make_shared<QIRNO_MixQuaternionFromSpeedModule>(
                 P::RotationX, std::make_shared<QIRNO_Quaternion>(), std::make_shared<QIRNO_Quaternion>(0, 0, 0, 2),
                 0.5, 1.0);
         },
         P::RotationX,
         {0, 0, 0, 1}},
        {"vec3 at column 30: Z falls off the grid, X and Y written",
         [] {
             // Column 32 would hold Z but the grid ends at 31, so that cell is reported and
             // skipped.
             return std::make_shared<QIRNO_MixVec3FromSpeedModule>(30, std::make_shared<QIRNO_Vec3>(4, 8, 12),
                                                                   std::make_shared<QIRNO_Vec3>(0, 0, 0));
         },
         30,
         {1, 2},
         1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.label);
        auto module = k.make();
        auto emitter = property_emitter({module});
        emitter->spawn_particle();
        // The sign is lost in the length, so the speed is 0.25. With the default bounds 0 and 1
        // that is also the factor.
        set_cell(*emitter, P::VelocityY, 0, -0.25);
        qirno_test::DebugCapture debug;
        // No time passes, yet the cells are written: the blend depends on the current speed alone.
        module->on_update(*emitter, 0);
        qirno_test::expect_near_all(cells(*emitter, k.first, 0, k.quarter.size()), k.quarter);
        EXPECT_EQ(debug.lines().size(), k.reports);
    }
}

TEST(MixFromSpeedPropertyModules, ReadTheVelocityAsTheModulesBeforeLeftIt) {
    // gives every live particle the velocity (0, 0, 1) in its update
    class Push : public QIRNO_ParticleModule {
    public:
        void on_update(QIRNO_ParticleEmitter& emitter, double) override {
            // Velocity is set, not added to, so the speed is 1 after this however often it runs.
            for (std::int64_t row = 0; row < emitter.ParticlesAlive; ++row) set_cell(emitter, P::VelocityZ, row, 1);
        }
    };
    auto before = std::make_shared<QIRNO_MixRealFromSpeedModule>(P::ScaleX, 5.0, 1.0);
    auto after = std::make_shared<QIRNO_MixRealFromSpeedModule>(P::ScaleY, 5.0, 1.0);
    // The same blend stands on both sides of Push. The first sees speed 0 and writes To, 1; the
    // second sees speed 1, which equals the default Max, and writes From, 5.
    auto emitter = property_emitter({before, std::make_shared<Push>(), after});
    emitter->spawn_particle();
    emitter->update(0);
    EXPECT_EQ(cell(*emitter, P::ScaleX, 0), 1.0) << "at rest when it ran";
    EXPECT_EQ(cell(*emitter, P::ScaleY, 0), 5.0) << "pushed before it ran";

    QIRNO_MixVec3FromSpeedModule none;
    EXPECT_FALSE(none.Property.has_value());
    EXPECT_EQ(none.Min, 0.0);
    EXPECT_EQ(none.Max, 1.0);
    // From and To are separate objects even when neither was given, so changing one leaves the
    // other alone.
    EXPECT_NE(none.From, none.To);
}

} // namespace
