/*
 * Checks the modules that write a fixed value into a new particle's row, starting at the column
 * named by Property. They run during the spawn, after the defaults are in place, so the expected
 * row is the default row with a few cells replaced. The other tests cover when the value is read,
 * which module wins when two write the same column, and which settings make a module refuse.
 * Columns outside the grid are no such refusal: those cells are dropped with a debug line each and
 * the rest are written.
 */
#include "qirno/particles/property_set_modules.hpp"

#include "property_test_support.hpp"
#include "support/debug_capture.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

using P = QIRNO_EParticle;
using qirno_test::cell;
using qirno_test::cells;
using qirno_test::property_emitter;

// The cells a spawn with no module leaves in row 0.
std::vector<double> default_row() {
    // Built with the same helper as the emitters under test, so the two rows differ by the
    // module's writes alone.
    auto plain = property_emitter({});
    plain->spawn_particle();
    return cells(*plain, 0, 0, P::SIZE);
}

// One module alone in its system: the new particle's row is the defaults
// with `changed` written over them, and `reports` cells are reported as
// outside the grid.
TEST(SetPropertyModules, WriteTheirValueOverTheDefaultsOfANewParticle) {
    // changed lists column and value pairs, and reports the number of debug lines the spawn must
    // cause.
    struct Case {
        const char* label;
        std::function<std::shared_ptr<QIRNO_ParticleModule>()> make;
        std::vector<std::pair<int, double>> changed;
        std::size_t reports;
    };
    // Values fill consecutive columns whatever those mean: four components from ScaleX, column 25,
    // end in ColorR, column 28. From -2 a colour aims at -2, -1, 0 and 1, so red and green are
    // dropped while blue and alpha land in 0 and 1. A column of 25.75 is cut to 25.
    const std::vector<Case> cases = {
        {"no arguments: inert", [] { return std::make_shared<QIRNO_SetVec3Module>(); }, {}, 0},
        {"real on ScaleX leaves ScaleY and ScaleZ",
         [] { return std::make_shared<QIRNO_SetRealModule>(P::ScaleX, 2.0); },
         {{P::ScaleX, 2.0}},
         0},
        {"real without a value writes 0",
         [] { return std::make_shared<QIRNO_SetRealModule>(P::Mass); },
         {{P::Mass, 0.0}},
         0},
        {"vec2",
         [] { return std::make_shared<QIRNO_SetVec2Module>(P::PositionY, std::make_shared<QIRNO_Vec2>(7, -3)); },
         {{P::PositionY, 7.0}, {P::PositionZ, -3.0}},
         0},
        {"vec3 on ScaleX",
         [] { return std::make_shared<QIRNO_SetVec3Module>(P::ScaleX, std::make_shared<QIRNO_Vec3>(2.0)); },
         {{P::ScaleX, 2.0}, {P::ScaleY, 2.0}, {P::ScaleZ, 2.0}},
         0},
        {"vec3 without a value writes zeros",
         [] { return std::make_shared<QIRNO_SetVec3Module>(P::VelocityX); },
         {{P::VelocityX, 0.0}, {P::VelocityY, 0.0}, {P::VelocityZ, 0.0}},
         0},
        {"vec4 on the colour keeps the grid's scales",
         [] {
             // 300 is above the usual 255 for a channel and is stored as given, neither clamped
             // nor rescaled.
             return std::make_shared<QIRNO_SetVec4Module>(P::ColorR, std::make_shared<QIRNO_Vec4>(300, 12.5, 0, 0.5));
         },
         {{P::ColorR, 300.0}, {P::ColorG, 12.5}, {P::ColorB, 0.0}, {P::ColorA, 0.5}},
         0},
        {"quaternion not of unit length, unchanged",
         [] {
             // The length is the square root of 30, and the four numbers arrive as they are:
             // setting does not normalise.
             return std::make_shared<QIRNO_SetQuaternionModule>(P::RotationX,
                                                                std::make_shared<QIRNO_Quaternion>(1, 2, 3, 4));
         },
         {{P::RotationX, 1.0}, {P::RotationY, 2.0}, {P::RotationZ, 3.0}, {P::RotationW, 4.0}},
         0},
        {"quaternion by default the identity, not zeros",
         [] { return std::make_shared<QIRNO_SetQuaternionModule>(P::ScaleX); },
         {{P::ScaleX, 0.0}, {P::ScaleY, 0.0}, {P::ScaleZ, 0.0}, {P::ColorR, 1.0}},
         0},
        {"colour by default opaque white",
         [] { return std::make_shared<QIRNO_SetColorModule>(P::Mass); },
         {{P::Mass, 255.0}, {P::Drag, 255.0}, {P::Bounce, 255.0}, {P::HasCollided, 1.0}},
         0},
        {"colour unscaled and unrounded",
         [] {
             return std::make_shared<QIRNO_SetColorModule>(P::ColorR, std::make_shared<QIRNO_Color>(255, 128, 0, 0.5));
         },
         {{P::ColorR, 255.0}, {P::ColorG, 128.0}, {P::ColorB, 0.0}, {P::ColorA, 0.5}},
         0},
        {"vec3 at column 30: Z falls off the grid",
         [] { return std::make_shared<QIRNO_SetVec3Module>(30, std::make_shared<QIRNO_Vec3>(4, 5, 6)); },
         {{30, 4.0}, {31, 5.0}},
         1},
        {"colour at column -2: red and green fall off the grid",
         [] { return std::make_shared<QIRNO_SetColorModule>(-2, std::make_shared<QIRNO_Color>(10, 20, 30, 0.25)); },
         {{0, 30.0}, {1, 0.25}},
         2},
        {"a fractional column is truncated",
         [] { return std::make_shared<QIRNO_SetVec2Module>(25.75, std::make_shared<QIRNO_Vec2>(8, 9)); },
         {{P::ScaleX, 8.0}, {P::ScaleY, 9.0}},
         0},
    };
    const std::vector<double> defaults = default_row();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        auto emitter = property_emitter({c.make()});
        // Capturing starts after the emitter is built, so just the lines of the spawn are counted.
        qirno_test::DebugCapture debug;
        ASSERT_TRUE(emitter->spawn_particle());
        std::vector<double> want = defaults;
        // The columns listed all lie inside the grid; dropped cells show up in reports instead.
        for (const auto& [column, value] : c.changed) want[static_cast<std::size_t>(column)] = value;
        // Exact comparison is right here because the values are copied without arithmetic.
        EXPECT_EQ(cells(*emitter, 0, 0, P::SIZE), want);
        EXPECT_EQ(debug.lines().size(), c.reports);
    }
}

TEST(SetPropertyModules, HoldTheObjectGivenAndReadItAtEverySpawn) {
    auto shared = std::make_shared<QIRNO_Color>(10, 20, 30, 1);
    // The module keeps the caller's object and makes no copy, as the next check shows.
    auto module = std::make_shared<QIRNO_SetColorModule>(P::ColorR, shared);
    EXPECT_EQ(module->Value, shared);
    auto emitter = property_emitter({module});
    emitter->spawn_particle();
    // Changed between two spawns: row 0 was written at its own spawn and stays at 10, while row 1
    // gets 99.
    shared->Red = 99;
    emitter->spawn_particle();
    EXPECT_EQ(cell(*emitter, P::ColorR, 0), 10.0);
    EXPECT_EQ(cell(*emitter, P::ColorR, 1), 99.0);

    // two modules made without a value hold two objects
    auto a = std::make_shared<QIRNO_SetVec3Module>(P::ScaleX);
    auto b = std::make_shared<QIRNO_SetVec3Module>(P::ScaleX);
    EXPECT_NE(a->Value, b->Value);
    // If the default were one shared object, this write would show through the other module as
    // well.
    a->Value->X = 5;
    EXPECT_EQ(b->Value->X, 0.0);
}

TEST(SetPropertyModules, FollowTheListOrderEnabledAndProperty) {
    auto first = std::make_shared<QIRNO_SetRealModule>(P::ScaleX, 2.0);
    auto second = std::make_shared<QIRNO_SetRealModule>(P::ScaleX, 3.0);
    // Both write ScaleX in list order, so 3 replaces 2 within the same spawn.
    auto emitter = property_emitter({first, second});
    emitter->spawn_particle();
    EXPECT_EQ(cell(*emitter, P::ScaleX, 0), 3.0) << "the later module decides";
    // The emitter holds these same objects, so changes to them count from the next spawn on.
    second->Enabled = false;
    emitter->spawn_particle();
    EXPECT_EQ(cell(*emitter, P::ScaleX, 1), 2.0) << "a disabled module is not called";
    // With both modules out of play, row 2 keeps the default scale of 1.
    first->Property = std::nullopt;
    emitter->spawn_particle();
    EXPECT_EQ(cell(*emitter, P::ScaleX, 2), 1.0) << "an unset Property writes nothing";
    EXPECT_EQ(cell(*emitter, P::ScaleX, 0), 3.0) << "earlier particles keep what they got";
}

TEST(SetPropertyModules, RefuseAValueTakenAwayOrANaNColumnAndWriteNothing) {
    auto module = std::make_shared<QIRNO_SetVec3Module>(P::ScaleX, std::make_shared<QIRNO_Vec3>(2.0));
    auto emitter = property_emitter({module});
    // Row 0 needs a particle before Value is removed, because the hook is called on that row
    // below.
    emitter->spawn_particle();
    module->Value = nullptr;
    // One snapshot serves both refusals, since neither may change a cell.
    const std::vector<double> before = qirno_test::grid_cells(*emitter);
    try {
        // Called directly, as a new spawn would alter the grid through its defaults.
        module->on_particle_start(*emitter, 0);
        ADD_FAILURE() << "no exception";
    } catch (const QIRNO_Exception& e) {
        EXPECT_EQ(e.Message, "QIRNO_SetVec3Module: Value holds no value");
    }
    // A valid value again, so that the column is the one thing wrong. It is 7 where the grid holds
    // 2, so a write would be seen.
    module->Value = std::make_shared<QIRNO_Vec3>(7.0);
    // NaN has no integer to be cut to, and converting it is undefined in C++, so it has to be
    // caught before the column is worked out.
    module->Property = std::nan("");
    try {
        module->on_particle_start(*emitter, 0);
        ADD_FAILURE() << "no exception";
    } catch (const QIRNO_Exception& e) {
        EXPECT_EQ(e.Message, "QIRNO_SetVec3Module: Property is NaN, which names no column");
    }
    EXPECT_EQ(qirno_test::grid_cells(*emitter), before);
}

} // namespace
