/*
 * Checks the modules that write a particle property from the particle's age. The tests build an
 * emitter around a single module, or one behind an emission module, spawn particles, and compare
 * the property columns with values worked by hand. Most of them write TimeAlive themselves and
 * call on_update directly, so no clock is involved; one goes through the emitter's update to cover
 * spawning, ageing and the Enabled switch. The blend factor is age over Duration held between 0
 * and 1, and it leads from To to From, except for the colour, which runs from From to To.
 */
#include "qirno/particles/property_time_modules.hpp"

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

// Ages, durations and the factor worked by hand; the module blends To
// (2, 4, 6) at age 0 with From (10, 20, 30) from age Duration on.
TEST(MixOverTimePropertyModules, FollowTheAgeFromToAtBirthToFromAtDuration) {
    // The factor is the share of From in the result: 0 gives To and 1 gives From.
    struct Row {
        const char* label;
        double duration, age, factor;
    };
    // The factor is age / Duration held in 0 to 1. Age 5 with Duration 2 is 2.5, held at 1; age
    // 0.5 with Duration -1 is -0.5, held at 0; 0.5 / 0 is infinite and so held at 1.
    const std::vector<Row> rows = {
        {"newborn", 2, 0, 0},
        {"half of Duration", 2, 1, 0.5},
        {"at Duration", 2, 2, 1},
        {"past Duration is held at From", 2, 5, 1},
        {"a quarter of the default Duration", 1, 0.25, 0.25},
        {"Duration 0, older than 0: From", 0, 0.5, 1},
        {"Duration 0, newborn: 0 / 0 counts as 0", 0, 0, 0},
        {"negative Duration keeps the start", -1, 0.5, 0},
        {"negative Duration, newborn", -1, 0, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.label);
        // From is passed before To, although the blend begins at To.
        auto module = std::make_shared<QIRNO_MixVec3OverTimeModule>(P::ScaleX, std::make_shared<QIRNO_Vec3>(10, 20, 30),
                                                                    std::make_shared<QIRNO_Vec3>(2, 4, 6), r.duration);
        auto emitter = property_emitter({module}, 2);
        emitter->spawn_particle();
        set_cell(*emitter, P::TimeAlive, 0, r.age);
        // The grid has two rows and one particle, so row 1 is free; every column of it is kept for
        // comparison.
        const std::vector<double> freeBefore = cells(*emitter, 0, 1, P::SIZE);
        // The expected values depend on age and Duration alone, so the 777 must leave no trace in
        // them.
        module->on_update(*emitter, 777);
        const double f = r.factor;
        // The factors are exact binary fractions, so equality can be exact: factor 0.5 gives (6,
        // 12, 18).
        EXPECT_EQ(cells(*emitter, P::ScaleX, 0, 3), (std::vector<double>{2 + 8 * f, 4 + 16 * f, 6 + 24 * f}));
        EXPECT_EQ(cells(*emitter, 0, 1, P::SIZE), freeBefore) << "a free row is never written";
    }
}

// Every class of the family at a quarter of its Duration. The colour is the
// one that starts at From.
TEST(MixOverTimePropertyModules, EveryKindStartsAtToButTheColourStartsAtFrom) {
    // The length of each expected list also says how many columns are compared, starting at
    // `first`.
    struct Case {
        const char* label;
        std::function<std::shared_ptr<QIRNO_ParticleModule>()> make;
        int first;
        std::vector<double> newborn, quarter, old;
    };
    // From is a half turn, whose half angle is 90 degrees. A quarter of that arc is 22.5 degrees,
    // or pi / 8, so z and w are the sine and cosine of it.
    const double s = std::sin(M_PI / 8), c = std::cos(M_PI / 8);
    // No case passes a Duration, so the default of 1 applies and an age of 0.25 is a factor of
    // 0.25.
    const std::vector<Case> cases = {
        {"real 1 to 0: 0 when new, 1 when old",
         [] { return std::make_shared<QIRNO_MixRealOverTimeModule>(P::ScaleX, 1.0, 0.0); },
         P::ScaleX,
         {0},
         {0.25},
         {1}},
        {"vec2",
         [] {
             return std::make_shared<QIRNO_MixVec2OverTimeModule>(P::ScaleX, std::make_shared<QIRNO_Vec2>(4, 8),
                                                                  std::make_shared<QIRNO_Vec2>(0, 0));
         },
         P::ScaleX,
         {0, 0},
         {1, 2},
         {4, 8}},
        {"vec4",
         [] {
             return std::make_shared<QIRNO_MixVec4OverTimeModule>(P::ColorR, std::make_shared<QIRNO_Vec4>(4, 8, 12, 16),
                                                                  std::make_shared<QIRNO_Vec4>(0, 0, 0, 0));
         },
         P::ColorR,
         {0, 0, 0, 0},
         {1, 2, 3, 4},
         {4, 8, 12, 16}},
        {"colour red to blue: red when new, blue when old",
         [] {
             // At a quarter, red is 255 * 0.75 = 191.25 and blue 255 * 0.25 = 63.75.
             return std::make_shared<QIRNO_MixColorOverTimeModule>(
                 P::ColorR, std::make_shared<QIRNO_Color>(255, 0, 0, 1), std::make_shared<QIRNO_Color>(0, 0, 255, 0));
         },
         P::ColorR,
         {255, 0, 0, 1},
         {191.25, 0, 63.75, 0.75},
         {0, 0, 255, 0}},
        {"quaternion along the arc from To",
         [] {
             auto from = std::make_shared<QIRNO_Quaternion>();
             from->FromAxisAngle(QIRNO_Vec3(0, 0, 1), 180);
             // To has length 3, yet a newborn must get (0, 0, 0, 1): the result has unit length.
             return std::make_shared<QIRNO_MixQuaternionOverTimeModule>(P::RotationX, from,
                                                                        std::make_shared<QIRNO_Quaternion>(0, 0, 0, 3));
         },
         P::RotationX,
         {0, 0, 0, 1},
         {0, 0, -s, c},
         {0, 0, -1, 0}},
        {"quaternion across hemispheres ends at From negated",
         [] {
             // The dot product of From and the identity is -0.8. The blend takes the shorter arc
             // by negating From, so the angle is acos(0.8) and not acos(-0.8).
             return std::make_shared<QIRNO_MixQuaternionOverTimeModule>(
                 P::RotationX, std::make_shared<QIRNO_Quaternion>(0, 0, 0.6, -0.8),
                 std::make_shared<QIRNO_Quaternion>());
         },
         P::RotationX,
         {0, 0, 0, 1},
         {0, 0, -std::sin(std::acos(0.8) / 4), std::cos(std::acos(0.8) / 4)},
         {0, 0, -0.6, 0.8}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.label);
        auto module = k.make();
        auto emitter = property_emitter({module}, 3);
        for (int i = 0; i < 3; ++i) emitter->spawn_particle();
        // Row 0 keeps the age 0 it was spawned with; age 3 is past Duration and tests the held
        // end.
        set_cell(*emitter, P::TimeAlive, 1, 0.25);
        set_cell(*emitter, P::TimeAlive, 2, 3.0);
        module->on_update(*emitter, 0);
        qirno_test::expect_near_all(cells(*emitter, k.first, 0, k.newborn.size()), k.newborn);
        qirno_test::expect_near_all(cells(*emitter, k.first, 1, k.quarter.size()), k.quarter);
        qirno_test::expect_near_all(cells(*emitter, k.first, 2, k.old.size()), k.old);
    }
}

TEST(MixOverTimePropertyModules, RunInTheUpdateWithTheAgeItGaveAndTheirOwnCurrentEnds) {
    auto from = std::make_shared<QIRNO_Vec3>(1, 1, 1);
    // Without a To the module takes a copy of From's values, while From itself stays shared with
    // the caller.
    auto grow = std::make_shared<QIRNO_MixVec3OverTimeModule>(P::ScaleX, from);
    // The emission module comes first, so the particle it spawns is already there when `grow` runs
    // in the same update.
    auto emitter = property_emitter({std::make_shared<QIRNO_EmissionModule>(1), grow});
    emitter->update(250000);
    ASSERT_EQ(emitter->ParticlesAlive, 1);
    EXPECT_EQ(cell(*emitter, P::TimeAlive, 0), 0.0) << "spawned in this update by the module before";
    EXPECT_EQ(cells(*emitter, P::ScaleX, 0, 3), (std::vector<double>{1, 1, 1})) << "the default To is From";
    // Changes the shared vector in place; the next update must read it anew.
    from->Set(5, 5, 5);
    emitter->update(250000);
    // To kept (1, 1, 1); From moved to (5, 5, 5); age 0.25
    EXPECT_EQ(cells(*emitter, P::ScaleX, 0, 3), (std::vector<double>{2, 2, 2}));

    // Age goes on while the module is off. It reaches 0.5 here, so the direct call below gives 1 +
    // 4 * 0.5 = 3.
    grow->Enabled = false;
    emitter->update(250000);
    EXPECT_EQ(cells(*emitter, P::ScaleX, 0, 3), (std::vector<double>{2, 2, 2})) << "disabled: the last values stay";
    grow->on_update(*emitter, 0);
    EXPECT_EQ(cells(*emitter, P::ScaleX, 0, 3), (std::vector<double>{3, 3, 3})) << "called directly it still writes";
}

TEST(MixOverTimePropertyModules, SkipAndReportTheColumnsPastTheGridAndWriteTheRest) {
    // The colour needs columns 30 to 33, but only 30 and 31 are in the grid.
    auto module = std::make_shared<QIRNO_MixColorOverTimeModule>(30, std::make_shared<QIRNO_Color>(10, 20, 30, 1),
                                                                 std::make_shared<QIRNO_Color>(50, 60, 70, 0));
    auto emitter = property_emitter({module}, 3);
    emitter->spawn_particle();
    emitter->spawn_particle();
    // Halfway, red is 10 + 40 * 0.5 = 30 and green 20 + 40 * 0.5 = 40.
    set_cell(*emitter, P::TimeAlive, 1, 0.5);
    qirno_test::DebugCapture debug;
    module->on_update(*emitter, 0);
    EXPECT_EQ(cells(*emitter, 30, 0, 2), (std::vector<double>{10, 20}));
    EXPECT_EQ(cells(*emitter, 30, 1, 2), (std::vector<double>{30, 40}));
    // blue and alpha of two live rows
    EXPECT_EQ(debug.lines().size(), 4u);

    // With no property there is no column to write to, so the whole grid is compared.
    module->Property = std::nullopt;
    const std::vector<double> before = qirno_test::grid_cells(*emitter);
    module->on_update(*emitter, 0);
    EXPECT_EQ(qirno_test::grid_cells(*emitter), before) << "unset: nothing written";
}

} // namespace
