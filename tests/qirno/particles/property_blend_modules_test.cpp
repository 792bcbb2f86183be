/*
 * Checks the particle modules that write a mix of two values, From and To, into grid columns, with
 * a factor taken from a particle's health, speed or age. Factor 0 gives To and factor 1 gives
 * From, except for the colour by age, which runs the other way. The two table tests set the cells
 * a factor depends on, call on_update directly and compare the written columns. The later tests
 * mostly run whole emitter updates, where the order of the modules decides which health, velocity
 * or age a blend sees.
 */
#include "qirno/particles/property_health_modules.hpp"
#include "qirno/particles/property_speed_modules.hpp"
#include "qirno/particles/property_time_modules.hpp"

#include "property_test_support.hpp"
#include "support/debug_capture.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <utility>
#include <vector>

namespace {

using P = QIRNO_EParticle;
using qirno_test::cell;
using qirno_test::cells;
using qirno_test::property_emitter;
using qirno_test::set_cell;

using MakeModule = std::function<std::shared_ptr<QIRNO_ParticleModule>()>;
// Cells of one row the factor reads: column and value.
using RowCells = std::vector<std::pair<int, double>>;

const double not_a_number = std::numeric_limits<double>::quiet_NaN();

// A three-component module over ScaleX blending To (2, 4, 6) at factor 0 with
// From (10, 20, 30) at factor 1.
template <class Module, class... Parameters>
MakeModule vec3_blend(Parameters... parameters) {
    // Captures by copy and builds the module and both vectors anew at each call, so no table row
    // can change the ends of another. The extra parameters go last into the constructor: Min and
    // Max for speed, Duration for age, none for health.
    return [=] {
        return std::make_shared<Module>(P::ScaleX, std::make_shared<QIRNO_Vec3>(10, 20, 30),
                                        std::make_shared<QIRNO_Vec3>(2, 4, 6), parameters...);
    };
}
const MakeModule by_health = vec3_blend<QIRNO_MixVec3FromHealthModule>();
MakeModule by_speed(double min, double max) { return vec3_blend<QIRNO_MixVec3FromSpeedModule>(min, max); }
MakeModule over_time(double duration) { return vec3_blend<QIRNO_MixVec3OverTimeModule>(duration); }

// The factor is HealthLeft / Health, held to 0 to 1. For example, 1 left of 2 gives 0.5.
RowCells health(double health, double left) { return {{P::Health, health}, {P::HealthLeft, left}}; }
// Only the length of this vector counts: (3, 4, 0) is a speed of 5.
RowCells velocity(double x, double y, double z) { return {{P::VelocityX, x}, {P::VelocityY, y}, {P::VelocityZ, z}}; }
RowCells age(double seconds) { return {{P::TimeAlive, seconds}}; }

// Writes just the listed columns. The others keep what the spawn gave them, so this has to come
// after spawn_particle.
void set_row(QIRNO_ParticleEmitter& emitter, std::int64_t row, const RowCells& values) {
    for (const auto& [column, value] : values) set_cell(emitter, column, row, value);
}

// Each family's factor from the cells it reads, worked by hand.
TEST(PropertyBlendModules, FollowTheirFactorFromToAtZeroToFromAtOne) {
    // Covers the edges of the factor. Speed uses (speed - Min) / (Max - Min), so 2 in 1 to 3 gives
    // 0.5. With Min 3 and Max 1, a speed of 0.5 gives 1.25, held at 1, and a speed of 4 gives
    // -0.5, held at 0. Age uses TimeAlive / Duration, so 0.5 / -1 is held at 0. Where the divisor
    // is 0, the sign of the dividend decides between From and To, and 0 / 0 ends at To.
    struct Row {
        const char* label;
        MakeModule make;
        RowCells values;
        double factor;
        // the speed goes through a square root
        bool exact = true;
    };
    const std::vector<Row> rows = {
        {"health: full", by_health, health(1, 1), 1},
        {"health: a quarter left", by_health, health(1, 0.25), 0.25},
        {"health: half of a health of 2", by_health, health(2, 1), 0.5},
        {"health: more than full is held at From", by_health, health(1, 3), 1},
        {"health: none left is To", by_health, health(1, 0), 0},
        {"health: below none is held at To", by_health, health(1, -0.5), 0},
        {"health 0 and none left: 0 / 0 counts as 0", by_health, health(0, 0), 0},
        {"health 0 with some left: infinite, held at From", by_health, health(0, 0.5), 1},
        {"health 0 below none: minus infinity, held at To", by_health, health(0, -0.5), 0},
        {"health: a NaN cell counts as 0", by_health, health(1, not_a_number), 0},
        {"speed 5 of 0 to 10", by_speed(0, 10), velocity(3, 4, 0), 0.5, false},
        {"speed: at rest", by_speed(0, 10), velocity(0, 0, 0), 0, false},
        {"speed: past Max is held at From", by_speed(0, 10), velocity(0, 0, 12), 1, false},
        {"speed: signs do not count, -Y", by_speed(0, 10), velocity(0, -2, 0), 0.2, false},
        {"speed: signs do not count, -X", by_speed(0, 10), velocity(-2, 0, 0), 0.2, false},
        {"speed: below Min 1 of 1 to 3", by_speed(1, 3), velocity(0.5, 0, 0), 0, false},
        {"speed: mid way of 1 to 3", by_speed(1, 3), velocity(0, 2, 0), 0.5, false},
        {"speed: above Max of 1 to 3", by_speed(1, 3), velocity(0, 0, 4), 1, false},
        {"speed: Min above Max, slow: From", by_speed(3, 1), velocity(0.5, 0, 0), 1, false},
        {"speed: Min above Max, mid way", by_speed(3, 1), velocity(0, 2, 0), 0.5, false},
        {"speed: Min above Max, fast: To", by_speed(3, 1), velocity(0, 0, 4), 0, false},
        {"speed: Min equal to Max, faster: From", by_speed(2, 2), velocity(3, 0, 0), 1, false},
        {"speed: Min equal to Max, slower: To", by_speed(2, 2), velocity(1, 0, 0), 0, false},
        {"speed: Min equal to Max, at it: 0 / 0 counts as 0", by_speed(2, 2), velocity(2, 0, 0), 0, false},
        {"age: newborn", over_time(2), age(0), 0},
        {"age: half of Duration", over_time(2), age(1), 0.5},
        {"age: at Duration", over_time(2), age(2), 1},
        {"age: past Duration is held at From", over_time(2), age(5), 1},
        {"age: a quarter of the default Duration", over_time(1), age(0.25), 0.25},
        {"age: Duration 0, older than 0: From", over_time(0), age(0.5), 1},
        {"age: Duration 0, newborn: 0 / 0 counts as 0", over_time(0), age(0), 0},
        {"age: negative Duration keeps the start", over_time(-1), age(0.5), 0},
        {"age: negative Duration, newborn", over_time(-1), age(0), 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.label);
        auto module = r.make();
        // Two slots with one spawn leave row 1 free, which makes it possible to see whether the
        // module writes past the live rows.
        auto emitter = property_emitter({module}, 2);
        emitter->spawn_particle();
        set_row(*emitter, 0, r.values);
        // Takes all columns of the free row, not just the three blended ones, so a write to a
        // wrong column shows up too.
        const std::vector<double> freeBefore = cells(*emitter, 0, 1, P::SIZE);
        // the delta time plays no part
        module->on_update(*emitter, 123456);
        const double f = r.factor;
        // To plus factor times (From - To), with differences of 8, 16 and 24. Factor 0.25 gives
        // (4, 8, 12).
        const std::vector<double> blended{2 + 8 * f, 4 + 16 * f, 6 + 24 * f};
        if (r.exact)
            EXPECT_EQ(cells(*emitter, P::ScaleX, 0, 3), blended);
        else
            qirno_test::expect_near_all(cells(*emitter, P::ScaleX, 0, 3), blended);
        EXPECT_EQ(cells(*emitter, 0, 1, P::SIZE), freeBefore) << "a free row is never written";
    }
}

// Every class of the three families at factor 0.25 (and, by age, at 0 and 1
// too): the same direction for every kind, but the colour by age, which
// starts at From.
TEST(PropertyBlendModules, EveryKindBlendsTheWayItsFamilySays) {
    // One particle: the cells set for it and the values expected from the first column on. The
    // length of want also sets how many columns are compared.
    struct Probe {
        RowCells values;
        std::vector<double> want;
    };
    // One module checked against one or more probes, each in a row of its own, so a single
    // on_update has to give every row its own factor. reports is the number of debug lines
    // expected, 0 unless a column lies past the grid.
    struct Case {
        const char* label;
        MakeModule make;
        int first;
        std::vector<Probe> probes;
        std::size_t reports = 0;
    };
    // A quarter of a 180 degree turn is 45 degrees, and a quaternion holds the sine and cosine of
    // half the angle: 22.5 degrees, or pi / 8.
    const double s = std::sin(M_PI / 8), c = std::cos(M_PI / 8);
    // Health is left as spawned. The expected quarter holds only while a new particle has a Health
    // of 1.
    const RowCells quarterHealth = {{P::HealthLeft, 0.25}};
    // A speed of 0.25 in the default range of 0 to 1. The negative sign shows again that direction
    // plays no part.
    const RowCells quarterSpeed = {{P::VelocityY, -0.25}};
    // FromAxisAngle takes degrees. This end is (0, 0, -1, 0), as the probe at age 3 shows, hence
    // the negative Z in the expected values.
    const auto half_turn = [] {
        auto q = std::make_shared<QIRNO_Quaternion>();
        q->FromAxisAngle(QIRNO_Vec3(0, 0, 1), 180);
        return q;
    };
    const std::vector<Case> cases = {
        {"health, real on the opacity",
         [] { return std::make_shared<QIRNO_MixRealFromHealthModule>(P::ColorA, 1.0, 0.0); },
         P::ColorA,
         {{quarterHealth, {0.25}}}},
        {"health, vec2",
         [] {
             return std::make_shared<QIRNO_MixVec2FromHealthModule>(P::ScaleX, std::make_shared<QIRNO_Vec2>(4, 8),
                                                                    std::make_shared<QIRNO_Vec2>(0, 0));
         },
         P::ScaleX,
         {{quarterHealth, {1, 2}}}},
        {"health, vec4",
         [] {
             return std::make_shared<QIRNO_MixVec4FromHealthModule>(
                 P::ColorR, std::make_shared<QIRNO_Vec4>(4, 8, 12, 16), std::make_shared<QIRNO_Vec4>(0, 0, 0, 0));
         },
         P::ColorR,
         {{quarterHealth, {1, 2, 3, 4}}}},
        {"health, colour, unrounded",
         [] {
             // At factor 0.25 red is 255 * 0.25 = 63.75 and blue 255 * 0.75 = 191.25. Rounding to
             // whole channel values would fail here.
             return std::make_shared<QIRNO_MixColorFromHealthModule>(
                 P::ColorR, std::make_shared<QIRNO_Color>(255, 0, 0, 1), std::make_shared<QIRNO_Color>(0, 0, 255, 0));
         },
         P::ColorR,
         {{quarterHealth, {63.75, 0, 191.25, 0.25}}}},
        {"health, quaternion: a quarter of the way from To to From along the arc",
         [=] {
             return std::make_shared<QIRNO_MixQuaternionFromHealthModule>(P::RotationX, half_turn(),
                                                                          std::make_shared<QIRNO_Quaternion>());
         },
         P::RotationX,
         {{quarterHealth, {0, 0, -s, c}}}},
        {"health, vec3 at column 30: Z falls off the grid, X and Y written",
         [] {
             // X goes to column 30 and Y to 31, the last one. Z would need column 32, so it is
             // skipped with one report for the one live row, and the first two are still written.
             return std::make_shared<QIRNO_MixVec3FromHealthModule>(30, std::make_shared<QIRNO_Vec3>(4, 8, 12),
                                                                    std::make_shared<QIRNO_Vec3>(0, 0, 0));
         },
         30,
         {{quarterHealth, {1, 2}}},
         1},
        {"speed, real",
         [] { return std::make_shared<QIRNO_MixRealFromSpeedModule>(P::Mass, 4.0, 8.0); },
         P::Mass,
         {{quarterSpeed, {7}}}},
        {"speed, vec2",
         [] {
             return std::make_shared<QIRNO_MixVec2FromSpeedModule>(P::ScaleX, std::make_shared<QIRNO_Vec2>(4, 8),
                                                                   std::make_shared<QIRNO_Vec2>(0, 0));
         },
         P::ScaleX,
         {{quarterSpeed, {1, 2}}}},
        {"speed, vec4",
         [] {
             return std::make_shared<QIRNO_MixVec4FromSpeedModule>(
                 P::ColorR, std::make_shared<QIRNO_Vec4>(4, 8, 12, 16), std::make_shared<QIRNO_Vec4>(0, 0, 0, 0));
         },
         P::ColorR,
         {{quarterSpeed, {1, 2, 3, 4}}}},
        {"speed, colour, unrounded",
         [] {
             return std::make_shared<QIRNO_MixColorFromSpeedModule>(
                 P::ColorR, std::make_shared<QIRNO_Color>(255, 0, 0, 1), std::make_shared<QIRNO_Color>(0, 0, 255, 0));
         },
         P::ColorR,
         {{quarterSpeed, {63.75, 0, 191.25, 0.25}}}},
        {"speed, quaternion along the arc",
         [=] {
             return std::make_shared<QIRNO_MixQuaternionFromSpeedModule>(P::RotationX, half_turn(),
                                                                         std::make_shared<QIRNO_Quaternion>());
         },
         P::RotationX,
         {{quarterSpeed, {0, 0, -s, c}}}},
        {"speed, quaternion below Min: To, normalised",
         [] {
             // A speed of 0.25 lies below the Min of 0.5, so the factor is 0. The result is still
             // brought to unit length: (0, 0, 0, 2) is written as (0, 0, 0, 1).
             return std::make_shared<QIRNO_MixQuaternionFromSpeedModule>(
                 P::RotationX, std::make_shared<QIRNO_Quaternion>(), std::make_shared<QIRNO_Quaternion>(0, 0, 0, 2),
                 0.5, 1.0);
         },
         P::RotationX,
         {{quarterSpeed, {0, 0, 0, 1}}}},
        {"speed, vec3 at column 30: Z falls off the grid, X and Y written",
         [] {
             return std::make_shared<QIRNO_MixVec3FromSpeedModule>(30, std::make_shared<QIRNO_Vec3>(4, 8, 12),
                                                                   std::make_shared<QIRNO_Vec3>(0, 0, 0));
         },
         30,
         {{quarterSpeed, {1, 2}}},
         1},
        {"age, real 1 to 0: 0 when new, 1 when old",
         [] { return std::make_shared<QIRNO_MixRealOverTimeModule>(P::ScaleX, 1.0, 0.0); },
         P::ScaleX,
         {{age(0), {0}}, {age(0.25), {0.25}}, {age(3), {1}}}},
        {"age, vec2",
         [] {
             return std::make_shared<QIRNO_MixVec2OverTimeModule>(P::ScaleX, std::make_shared<QIRNO_Vec2>(4, 8),
                                                                  std::make_shared<QIRNO_Vec2>(0, 0));
         },
         P::ScaleX,
         {{age(0), {0, 0}}, {age(0.25), {1, 2}}, {age(3), {4, 8}}}},
        {"age, vec4",
         [] {
             return std::make_shared<QIRNO_MixVec4OverTimeModule>(P::ColorR, std::make_shared<QIRNO_Vec4>(4, 8, 12, 16),
                                                                  std::make_shared<QIRNO_Vec4>(0, 0, 0, 0));
         },
         P::ColorR,
         {{age(0), {0, 0, 0, 0}}, {age(0.25), {1, 2, 3, 4}}, {age(3), {4, 8, 12, 16}}}},
        {"age, colour red to blue: red when new, blue when old",
         [] {
             // The exception among the age modules: From is the colour at birth. At age 0.25 three
             // quarters of red are left, 191.25, with 63.75 of blue and an alpha of 0.75.
             return std::make_shared<QIRNO_MixColorOverTimeModule>(
                 P::ColorR, std::make_shared<QIRNO_Color>(255, 0, 0, 1), std::make_shared<QIRNO_Color>(0, 0, 255, 0));
         },
         P::ColorR,
         {{age(0), {255, 0, 0, 1}}, {age(0.25), {191.25, 0, 63.75, 0.75}}, {age(3), {0, 0, 255, 0}}}},
        {"age, quaternion along the arc from To",
         [=] {
             // To has length 3, yet a newborn particle gets (0, 0, 0, 1), so the ends are
             // normalised before they are written.
             return std::make_shared<QIRNO_MixQuaternionOverTimeModule>(P::RotationX, half_turn(),
                                                                        std::make_shared<QIRNO_Quaternion>(0, 0, 0, 3));
         },
         P::RotationX,
         {{age(0), {0, 0, 0, 1}}, {age(0.25), {0, 0, -s, c}}, {age(3), {0, 0, -1, 0}}}},
        {"age, quaternion across hemispheres ends at From negated",
         [] {
             // The dot product of the two ends is -0.8, so the blend takes the shorter arc to the
             // negated From. (0, 0, -0.6, 0.8) is the same rotation as (0, 0, 0.6, -0.8), but a
             // comparison by component has to expect the negated one. The arc is acos(0.8) long,
             // and a quarter of it is expected at age 0.25.
             return std::make_shared<QIRNO_MixQuaternionOverTimeModule>(
                 P::RotationX, std::make_shared<QIRNO_Quaternion>(0, 0, 0.6, -0.8),
                 std::make_shared<QIRNO_Quaternion>());
         },
         P::RotationX,
         {{age(0), {0, 0, 0, 1}},
          {age(0.25), {0, 0, -std::sin(std::acos(0.8) / 4), std::cos(std::acos(0.8) / 4)}},
          {age(3), {0, 0, -0.6, 0.8}}}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.label);
        auto module = k.make();
        const auto rows = static_cast<std::int64_t>(k.probes.size());
        // One row per probe and no fewer than four slots, so the spawns never run out of free rows
        // and overwrite an earlier probe.
        auto emitter = property_emitter({module}, static_cast<double>(std::max<std::int64_t>(rows, 4)));
        for (std::int64_t row = 0; row < rows; ++row) {
            emitter->spawn_particle();
            set_row(*emitter, row, k.probes[row].values);
        }
        // Capturing starts after the spawns, so only what on_update reports is counted.
        qirno_test::DebugCapture debug;
        module->on_update(*emitter, 0);
        for (std::int64_t row = 0; row < rows; ++row) {
            const std::vector<double>& want = k.probes[row].want;
            qirno_test::expect_near_all(cells(*emitter, k.first, row, want.size()), want);
        }
        // Also fails if a case that stays inside the grid reports anything, since its expected
        // count is 0.
        EXPECT_EQ(debug.lines().size(), k.reports);
    }
}

// Lowers every live particle's HealthLeft by 0.5 per second.
class HealthDecay : public QIRNO_ParticleModule {
public:
    void on_update(QIRNO_ParticleEmitter& emitter, double deltaTime) override {
        // The delta comes in microseconds, hence the factor 0.000001: 500000 lowers the health by
        // 0.25. Health may go below 0 here, as nothing holds it.
        for (std::int64_t row = 0; row < emitter.ParticlesAlive; ++row)
            set_cell(emitter, P::HealthLeft, row, cell(emitter, P::HealthLeft, row) - 0.5 * deltaTime * 0.000001);
    }
};

// The decay stands before the blends in the module list, so they use the health it has just
// lowered. After 0.5 s that is 0.75, and with From 1 and To 0 the opacity is 0.75 too.
TEST(MixFromHealthPropertyModules, SeeHealthLoweredEarlierInTheSameUpdateAndDefaultToFrom) {
    auto decay = std::make_shared<HealthDecay>();
    auto fade = std::make_shared<QIRNO_MixRealFromHealthModule>(P::ColorA, 1.0, 0.0);
    // No To is given. With both ends at (3, 3, 3) the scale stays there whatever the factor is.
    auto fixed = std::make_shared<QIRNO_MixVec3FromHealthModule>(P::ScaleX, std::make_shared<QIRNO_Vec3>(3, 3, 3));
    auto emitter = property_emitter({decay, fade, fixed});
    emitter->spawn_particle();
    emitter->update(500000);
    EXPECT_DOUBLE_EQ(cell(*emitter, P::ColorA, 0), 0.75);
    EXPECT_EQ(cells(*emitter, P::ScaleX, 0, 3), (std::vector<double>{3, 3, 3})) << "the default To is From";
    // Another 1.5 s take the remaining 0.75. Dead particles are removed before the modules run, so
    // this one is still alive for the blend and is gone only after the next update.
    emitter->update(1500000);
    EXPECT_EQ(emitter->ParticlesAlive, 1);
    EXPECT_EQ(cell(*emitter, P::ColorA, 0), 0.0) << "no health left this update: To, removed at the next";
    emitter->update(1000);
    EXPECT_EQ(emitter->ParticlesAlive, 0);

    // Without arguments no column is chosen, and From and To are two separate objects, so changing
    // one end does not change the other.
    QIRNO_MixVec3FromHealthModule none;
    EXPECT_FALSE(none.Property.has_value());
    EXPECT_NE(none.From, none.To);
    EXPECT_EQ(QIRNO_MixColorFromHealthModule().To->Green, 255.0);
}

// The same blend runs once before and once after the module that sets the velocity, within one
// update. The first sees speed 0 and writes To, 1. The second sees speed 1, the default Max, and
// writes From, 5.
TEST(MixFromSpeedPropertyModules, ReadTheVelocityAsTheModulesBeforeLeftIt) {
    // gives every live particle the velocity (0, 0, 1) in its update
    class Push : public QIRNO_ParticleModule {
    public:
        void on_update(QIRNO_ParticleEmitter& emitter, double) override {
            for (std::int64_t row = 0; row < emitter.ParticlesAlive; ++row) set_cell(emitter, P::VelocityZ, row, 1);
        }
    };
    auto before = std::make_shared<QIRNO_MixRealFromSpeedModule>(P::ScaleX, 5.0, 1.0);
    auto after = std::make_shared<QIRNO_MixRealFromSpeedModule>(P::ScaleY, 5.0, 1.0);
    auto emitter = property_emitter({before, std::make_shared<Push>(), after});
    emitter->spawn_particle();
    // A zero delta still calls on_update but integrates nothing, so Push alone changes the
    // velocity.
    emitter->update(0);
    EXPECT_EQ(cell(*emitter, P::ScaleX, 0), 1.0) << "at rest when it ran";
    EXPECT_EQ(cell(*emitter, P::ScaleY, 0), 5.0) << "pushed before it ran";

    QIRNO_MixVec3FromSpeedModule none;
    EXPECT_FALSE(none.Property.has_value());
    EXPECT_EQ(none.Min, 0.0);
    EXPECT_EQ(none.Max, 1.0);
    EXPECT_NE(none.From, none.To);
}

// Age is advanced before the modules run. A particle spawned by a module is therefore blended at
// age 0 in the same update and at 0.25 after another 250000 microseconds.
TEST(MixOverTimePropertyModules, RunInTheUpdateWithTheAgeItGaveAndTheirOwnCurrentEnds) {
    auto from = std::make_shared<QIRNO_Vec3>(1, 1, 1);
    auto grow = std::make_shared<QIRNO_MixVec3OverTimeModule>(P::ScaleX, from);
    auto emitter = property_emitter({std::make_shared<QIRNO_EmissionModule>(1), grow});
    emitter->update(250000);
    ASSERT_EQ(emitter->ParticlesAlive, 1);
    EXPECT_EQ(cell(*emitter, P::TimeAlive, 0), 0.0) << "spawned in this update by the module before";
    EXPECT_EQ(cells(*emitter, P::ScaleX, 0, 3), (std::vector<double>{1, 1, 1})) << "the default To is From";
    // The module keeps the vector it was given, so a change made here reaches From at the next
    // update. The default To is a copy taken at construction and does not follow.
    from->Set(5, 5, 5);
    // At age 0.25 with the default Duration of 1 the result is 1 + (5 - 1) * 0.25 = 2.
    emitter->update(250000);
    // To kept (1, 1, 1); From moved to (5, 5, 5); age 0.25
    EXPECT_EQ(cells(*emitter, P::ScaleX, 0, 3), (std::vector<double>{2, 2, 2}));

    // The age goes on to 0.5 while the module is off, which the direct call below then shows.
    grow->Enabled = false;
    emitter->update(250000);
    EXPECT_EQ(cells(*emitter, P::ScaleX, 0, 3), (std::vector<double>{2, 2, 2})) << "disabled: the last values stay";
    // Enabled is looked at by the emitter, not by on_update itself. The direct call blends at age
    // 0.5: 1 + 4 * 0.5 = 3.
    grow->on_update(*emitter, 0);
    EXPECT_EQ(cells(*emitter, P::ScaleX, 0, 3), (std::vector<double>{3, 3, 3})) << "called directly it still writes";
}

// A colour at column 30 has room for red and green in 30 and 31, while blue and alpha fall past
// the last column. Row 0 has age 0 and gets From, (10, 20). Row 1 has age 0.5 and lies midway to
// (50, 60), at (30, 40).
TEST(MixOverTimePropertyModules, SkipAndReportTheColumnsPastTheGridAndWriteTheRest) {
    auto module = std::make_shared<QIRNO_MixColorOverTimeModule>(30, std::make_shared<QIRNO_Color>(10, 20, 30, 1),
                                                                 std::make_shared<QIRNO_Color>(50, 60, 70, 0));
    // The third slot stays free. It must add no reports, or the count of 4 below would not hold.
    auto emitter = property_emitter({module}, 3);
    emitter->spawn_particle();
    emitter->spawn_particle();
    set_cell(*emitter, P::TimeAlive, 1, 0.5);
    qirno_test::DebugCapture debug;
    module->on_update(*emitter, 0);
    EXPECT_EQ(cells(*emitter, 30, 0, 2), (std::vector<double>{10, 20}));
    EXPECT_EQ(cells(*emitter, 30, 1, 2), (std::vector<double>{30, 40}));
    // blue and alpha of two live rows
    EXPECT_EQ(debug.lines().size(), 4u);

    // An empty Property turns the module off without an error. The whole grid is compared, so a
    // fallback to some default column would be noticed.
    module->Property = std::nullopt;
    const std::vector<double> before = qirno_test::grid_cells(*emitter);
    module->on_update(*emitter, 0);
    EXPECT_EQ(qirno_test::grid_cells(*emitter), before) << "unset: nothing written";
}

} // namespace
