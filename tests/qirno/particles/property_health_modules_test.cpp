/*
 * Checks the modules that set a particle's property by blending between two values, To and From,
 * with the share HealthLeft / Health as the factor. Two table-driven tests spawn particles,
 * overwrite their health cells and call on_update directly, so the emitter's own update cannot
 * remove a particle before its cells are read. The last test runs whole updates instead, with a
 * small helper module that lowers health ahead of the modules under test. List order matters
 * there, since a module reads the grid as the ones before it left it.
 */
#include "qirno/particles/property_health_modules.hpp"

#include "property_test_support.hpp"
#include "support/debug_capture.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

namespace {

using P = QIRNO_EParticle;
using qirno_test::cell;
using qirno_test::cells;
using qirno_test::property_emitter;
using qirno_test::set_cell;

// Lowers every live particle's HealthLeft by 0.5 per second.
class HealthDecay : public QIRNO_ParticleModule {
public:
    void on_update(QIRNO_ParticleEmitter& emitter, double deltaTime) override {
        // Live particles fill the rows from 0 up to ParticlesAlive. The time is in microseconds,
        // so a step of 500000 takes 0.5 * 0.5 = 0.25 off HealthLeft.
        for (std::int64_t row = 0; row < emitter.ParticlesAlive; ++row)
            set_cell(emitter, P::HealthLeft, row, cell(emitter, P::HealthLeft, row) - 0.5 * deltaTime * 0.000001);
    }
};

// Rows with their health cells and the factor worked by hand; the module
// blends To (2, 4, 6) at factor 0 with From (10, 20, 30) at factor 1.
TEST(MixFromHealthPropertyModules, FollowTheShareOfHealthLeftFromToAtNoneToFromAtFull) {
    // The factor is healthLeft / health held to 0..1, with NaN counted as 0: 1 / 2 gives 0.5, 3 /
    // 1 is cut to 1, and 0.5 / 0 is infinite and so also 1.
    struct Row {
        const char* label;
        double health, healthLeft, factor;
    };
    const std::vector<Row> rows = {
        {"full health", 1, 1, 1},
        {"a quarter left", 1, 0.25, 0.25},
        {"half of a health of 2", 2, 1, 0.5},
        {"more than full is held at From", 1, 3, 1},
        {"none left is To", 1, 0, 0},
        {"below none is held at To", 1, -0.5, 0},
        {"health 0 and none left: 0 / 0 counts as 0", 0, 0, 0},
        {"health 0 with some left: infinite, held at From", 0, 0.5, 1},
        {"health 0 below none: minus infinity, held at To", 0, -0.5, 0},
        {"a NaN cell counts as 0", 1, std::numeric_limits<double>::quiet_NaN(), 0},
    };
    auto module = std::make_shared<QIRNO_MixVec3FromHealthModule>(P::ScaleX, std::make_shared<QIRNO_Vec3>(10, 20, 30),
                                                                  std::make_shared<QIRNO_Vec3>(2, 4, 6));
    // One row more than the ten particles, so the last row stays free and can be checked for stray
    // writes.
    auto emitter = property_emitter({module}, static_cast<double>(rows.size() + 1));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        emitter->spawn_particle();
        // Set after the spawn, which fills the row with defaults and would overwrite these cells.
        set_cell(*emitter, P::Health, static_cast<std::int64_t>(i), rows[i].health);
        set_cell(*emitter, P::HealthLeft, static_cast<std::int64_t>(i), rows[i].healthLeft);
    }
    const std::int64_t freeRow = static_cast<std::int64_t>(rows.size());
    const std::vector<double> freeBefore = cells(*emitter, 0, freeRow, P::SIZE);
    // The time passed does not enter the expected values; they follow from the health cells alone.
    module->on_update(*emitter, 123456);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(rows[i].label);
        const double f = rows[i].factor;
        // A quarter left gives 2 + 8 * 0.25 = 4, then 8 and 12. The factors in the table are exact
        // in binary, so the cells can be compared without a tolerance.
        EXPECT_EQ(cells(*emitter, P::ScaleX, static_cast<std::int64_t>(i), 3),
                  (std::vector<double>{2 + 8 * f, 4 + 16 * f, 6 + 24 * f}));
    }
    EXPECT_EQ(cells(*emitter, 0, freeRow, P::SIZE), freeBefore) << "a free row is never written";
}

// Every class of the family at a quarter of its health: the same direction,
// the colour included.
TEST(MixFromHealthPropertyModules, EveryKindBlendsToTowardsFrom) {
    // Reading starts at column first and covers as many cells as quarter holds; reports is the
    // number of debug lines the update must cause.
    struct Case {
        const char* label;
        std::function<std::shared_ptr<QIRNO_ParticleModule>()> make;
        int first;
        std::vector<double> quarter;
        std::size_t reports = 0;
    };
    // From is a half turn about Z and To the identity. A quarter of 180 degrees is 45, and a
    // quaternion holds half the angle: 22.5 degrees, or pi / 8.
    const double s = std::sin(M_PI / 8), c = std::cos(M_PI / 8);
    const std::vector<Case> cases = {
        {"real on the opacity",
         [] { return std::make_shared<QIRNO_MixRealFromHealthModule>(P::ColorA, 1.0, 0.0); },
         P::ColorA,
         {0.25}},
        {"vec2",
         [] {
             return std::make_shared<QIRNO_MixVec2FromHealthModule>(P::ScaleX, std::make_shared<QIRNO_Vec2>(4, 8),
                                                                    std::make_shared<QIRNO_Vec2>(0, 0));
         },
         P::ScaleX,
         {1, 2}},
        {"vec4",
         [] {
             return std::make_shared<QIRNO_MixVec4FromHealthModule>(
                 P::ColorR, std::make_shared<QIRNO_Vec4>(4, 8, 12, 16), std::make_shared<QIRNO_Vec4>(0, 0, 0, 0));
         },
         P::ColorR,
         {1, 2, 3, 4}},
        {"colour, unrounded",
         [] {
             // Red is 255 * 0.25 = 63.75 and blue 255 * 0.75 = 191.25; alpha is blended by the
             // same factor.
             return std::make_shared<QIRNO_MixColorFromHealthModule>(
                 P::ColorR, std::make_shared<QIRNO_Color>(255, 0, 0, 1), std::make_shared<QIRNO_Color>(0, 0, 255, 0));
         },
         P::ColorR,
         {63.75, 0, 191.25, 0.25}},
        {"quaternion: a quarter of the way from To to From along the arc",
         [] {
             auto from = std::make_shared<QIRNO_Quaternion>();
             from->FromAxisAngle(QIRNO_Vec3(0, 0, 1), 180);
             return std::make_shared<QIRNO_MixQuaternionFromHealthModule>(P::RotationX, from,
                                                                          std::make_shared<QIRNO_Quaternion>());
         },
         P::RotationX,
         {0, 0, -s, c}},
        {"vec3 at column 30: Z falls off the grid, X and Y written",
         [] {
             // The vector would take columns 30, 31 and 32, but 31 is the last. The cell for Z is
             // skipped with one report.
             return std::make_shared<QIRNO_MixVec3FromHealthModule>(30, std::make_shared<QIRNO_Vec3>(4, 8, 12),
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
        // Health keeps its spawn value of 1, so the factor is 0.25.
        set_cell(*emitter, P::HealthLeft, 0, 0.25);
        // Capturing starts after the spawn, so the count covers on_update alone.
        qirno_test::DebugCapture debug;
        module->on_update(*emitter, 0);
        qirno_test::expect_near_all(cells(*emitter, k.first, 0, k.quarter.size()), k.quarter);
        EXPECT_EQ(debug.lines().size(), k.reports);
    }
}

TEST(MixFromHealthPropertyModules, SeeHealthLoweredEarlierInTheSameUpdateAndDefaultToFrom) {
    auto decay = std::make_shared<HealthDecay>();
    auto fade = std::make_shared<QIRNO_MixRealFromHealthModule>(P::ColorA, 1.0, 0.0);
    auto fixed = std::make_shared<QIRNO_MixVec3FromHealthModule>(P::ScaleX, std::make_shared<QIRNO_Vec3>(3, 3, 3));
    // decay stands first, so fade reads the health it has just lowered.
    auto emitter = property_emitter({decay, fade, fixed});
    emitter->spawn_particle();
    // Half a second takes HealthLeft from 1 to 0.75, and the blend from 0 to 1 follows it.
    emitter->update(500000);
    EXPECT_DOUBLE_EQ(cell(*emitter, P::ColorA, 0), 0.75);
    EXPECT_EQ(cells(*emitter, P::ScaleX, 0, 3), (std::vector<double>{3, 3, 3})) << "the default To is From";
    // Another 1.5 seconds use up the remaining 0.75. The particle still gets its last blend here,
    // and its row is freed in the next update.
    emitter->update(1500000);
    EXPECT_EQ(emitter->ParticlesAlive, 1);
    EXPECT_EQ(cell(*emitter, P::ColorA, 0), 0.0) << "no health left this update: To, removed at the next";
    emitter->update(1000);
    EXPECT_EQ(emitter->ParticlesAlive, 0);

    QIRNO_MixVec3FromHealthModule none;
    EXPECT_FALSE(none.Property.has_value());
    EXPECT_NE(none.From, none.To);
    EXPECT_EQ(QIRNO_MixColorFromHealthModule().To->Green, 255.0);
}

} // namespace
