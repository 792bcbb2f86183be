/*
 * Checks the modules that give a new particle a random value between From and To. The factor comes
 * from the random generator, which a ScriptedRandom replaces with a fixed list of numbers, so both
 * the cells written and the number of draws can be predicted. The draw count matters as much as
 * the value: modules share one sequence, and an extra or missing draw would shift what the later
 * modules get. Further tests cover the order of modules in the list, who owns the From and To
 * objects, and the refusal to run when one of them is gone.
 */
#include "qirno/particles/property_mix_modules.hpp"

#include "property_test_support.hpp"
#include "support/debug_capture.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <utility>
#include <vector>

namespace {

using P = QIRNO_EParticle;
using qirno_test::cell;
using qirno_test::cells;
using qirno_test::property_emitter;
using qirno_test::ScriptedRandom;

// These helpers return a new object on each call, so no two modules in the table share an end by
// accident.
std::shared_ptr<QIRNO_Vec2> v2(double x, double y) { return std::make_shared<QIRNO_Vec2>(x, y); }
std::shared_ptr<QIRNO_Vec3> v3(double x, double y, double z) { return std::make_shared<QIRNO_Vec3>(x, y, z); }
std::shared_ptr<QIRNO_Vec4> v4(double x, double y, double z, double w) {
    return std::make_shared<QIRNO_Vec4>(x, y, z, w);
}
std::shared_ptr<QIRNO_Color> rgba(double r, double g, double b, double a) {
    return std::make_shared<QIRNO_Color>(r, g, b, a);
}

// One module alone in its system, the generator scripted: the new row is the
// defaults with `changed` over them, and the module made `draws` draws.
TEST(MixPropertyModules, MixFromTowardsToWithTheirDrawsInOrder) {
    // Some scripts hold more numbers than the case may use, such as two for a single draw, so that
    // draws also shows the rest were left alone.
    struct Case {
        const char* label;
        std::function<std::shared_ptr<QIRNO_ParticleModule>()> make;
        std::vector<double> script;
        std::vector<std::pair<int, double>> changed;
        int draws;
        std::size_t reports = 0;
    };
    // Half way to a 90 degree turn is 45 degrees, and a quaternion holds half of that angle: 22.5
    // degrees, or pi / 8.
    const double half_sin = std::sin(M_PI / 8), half_cos = std::cos(M_PI / 8);
    // A component is from + (to - from) * factor: 2 to 5 at 0.25 gives 2.75, and 5 to 2 gives
    // 4.25. Separate components use one draw each, so (1, 1) to (5, 9) with 0.25 and 0.75 gives 2
    // and 7; with one shared factor Y is 1 + 8 * 0.25 = 3.
    const std::vector<Case> cases = {
        {"no arguments: inert and draws nothing", [] { return std::make_shared<QIRNO_MixVec3Module>(); }, {0.5}, {}, 0},
        {"real 2 to 5",
         [] { return std::make_shared<QIRNO_MixRealModule>(P::ScaleX, 2.0, 5.0); },
         {0.25},
         {{P::ScaleX, 2.75}},
         1},
        {"real 5 to 2 runs down",
         [] { return std::make_shared<QIRNO_MixRealModule>(P::ScaleX, 5.0, 2.0); },
         {0.25},
         {{P::ScaleX, 4.25}},
         1},
        {"real with only from writes from, and draws",
         [] { return std::make_shared<QIRNO_MixRealModule>(P::Mass, 3.0); },
         {0.75},
         {{P::Mass, 3.0}},
         1},
        {"real at factor 0 is from exactly",
         [] { return std::make_shared<QIRNO_MixRealModule>(P::Mass, 0.1, 7.0); },
         {0.0},
         {{P::Mass, 0.1}},
         1},
        {"vec2 separate: a draw per component",
         [] { return std::make_shared<QIRNO_MixVec2Module>(P::ScaleX, v2(1, 1), v2(5, 9)); },
         {0.25, 0.75},
         {{P::ScaleX, 2.0}, {P::ScaleY, 7.0}},
         2},
        {"vec2 separate given as unset is true",
         [] { return std::make_shared<QIRNO_MixVec2Module>(P::ScaleX, v2(1, 1), v2(5, 9), std::nullopt); },
         {0.25, 0.75},
         {{P::ScaleX, 2.0}, {P::ScaleY, 7.0}},
         2},
        {"vec2 not separate: one factor",
         [] { return std::make_shared<QIRNO_MixVec2Module>(P::ScaleX, v2(1, 1), v2(5, 9), false); },
         {0.25, 0.75},
         {{P::ScaleX, 2.0}, {P::ScaleY, 3.0}},
         1},
        {"vec3 not separate: on the segment",
         [] { return std::make_shared<QIRNO_MixVec3Module>(P::VelocityX, v3(0, 0, 0), v3(1, 2, 4), false); },
         {0.25, 0.5, 0.75},
         {{P::VelocityX, 0.25}, {P::VelocityY, 0.5}, {P::VelocityZ, 1.0}},
         1},
        {"vec3 separate: draws in the order X, Y, Z",
         [] { return std::make_shared<QIRNO_MixVec3Module>(P::VelocityX, v3(0, 0, 0), v3(1, 2, 4)); },
         {0.25, 0.5, 0.75},
         {{P::VelocityX, 0.25}, {P::VelocityY, 1.0}, {P::VelocityZ, 3.0}},
         3},
        {"vec3 with only a property writes zeros and still draws three",
         [] { return std::make_shared<QIRNO_MixVec3Module>(P::ScaleX); },
         {0.25, 0.5, 0.75},
         {{P::ScaleX, 0.0}, {P::ScaleY, 0.0}, {P::ScaleZ, 0.0}},
         3},
        {"vec3 at column 30: Z falls off the grid, all three draws made",
         [] { return std::make_shared<QIRNO_MixVec3Module>(30, v3(1, 2, 3), v3(3, 4, 5)); },
         {0.5, 0.25, 0.75},
         {{30, 2.0}, {31, 2.5}},
         3,
         1},
        {"vec4 separate: four draws",
         [] { return std::make_shared<QIRNO_MixVec4Module>(P::ColorR, v4(0, 0, 0, 0), v4(4, 4, 4, 8)); },
         {0.25, 0.5, 0.75, 0.125},
         {{P::ColorR, 1.0}, {P::ColorG, 2.0}, {P::ColorB, 3.0}, {P::ColorA, 1.0}},
         4},
        {"vec4 not separate: W at X's fraction",
         [] { return std::make_shared<QIRNO_MixVec4Module>(P::ColorR, v4(0, 0, 0, 0), v4(4, 8, 12, 16), false); },
         {0.25, 0.5},
         {{P::ColorR, 1.0}, {P::ColorG, 2.0}, {P::ColorB, 3.0}, {P::ColorA, 4.0}},
         1},
        {"colour: one factor for all four channels, unrounded",
         [] { return std::make_shared<QIRNO_MixColorModule>(P::ColorR, rgba(255, 0, 0, 1), rgba(0, 0, 255, 0)); },
         {0.5, 0.25},
         {{P::ColorR, 127.5}, {P::ColorG, 0.0}, {P::ColorB, 127.5}, {P::ColorA, 0.5}},
         1},
        {"colour with only from is from",
         [] { return std::make_shared<QIRNO_MixColorModule>(P::ColorR, rgba(1, 2, 3, 0.5)); },
         {0.75},
         {{P::ColorR, 1.0}, {P::ColorG, 2.0}, {P::ColorB, 3.0}, {P::ColorA, 0.5}},
         1},
        {"quaternion half way to a quarter turn about Z",
         [] {
             auto to = std::make_shared<QIRNO_Quaternion>();
             // The angle is in degrees. A positive turn about Z has a negative Z component in this
             // library, hence -half_sin in the expected row.
             to->FromAxisAngle(QIRNO_Vec3(0, 0, 1), 90);
             return std::make_shared<QIRNO_MixQuaternionModule>(P::RotationX, std::make_shared<QIRNO_Quaternion>(), to);
         },
         {0.5, 0.25},
         {{P::RotationX, 0.0}, {P::RotationY, 0.0}, {P::RotationZ, -half_sin}, {P::RotationW, half_cos}},
         1},
        {"quaternion to the negated identity stays the identity",
         [] {
             // (0, 0, 0, -1) is the same rotation as the identity with the opposite sign. The
             // blend has to take the short way round; a straight mix of the two at 0.5 would be
             // all zeros, which is no rotation.
             return std::make_shared<QIRNO_MixQuaternionModule>(P::RotationX, std::make_shared<QIRNO_Quaternion>(),
                                                                std::make_shared<QIRNO_Quaternion>(0, 0, 0, -1));
         },
         {0.5},
         {{P::RotationX, 0.0}, {P::RotationY, 0.0}, {P::RotationZ, 0.0}, {P::RotationW, 1.0}},
         1},
    };
    // A spawn without modules supplies the default row. The expected rows start from it, so a
    // write to a column the case does not list is noticed too.
    auto plain = property_emitter({});
    plain->spawn_particle();
    const std::vector<double> defaults = cells(*plain, 0, 0, P::SIZE);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        auto emitter = property_emitter({c.make()});
        // Debug output and random numbers are taken over after the emitter is built and before the
        // spawn, so the counts below belong to the spawn.
        qirno_test::DebugCapture debug;
        ScriptedRandom scripted(c.script);
        // The checks below read row 0, which needs a particle in it, so a failed spawn ends the
        // test here.
        ASSERT_TRUE(emitter->spawn_particle());
        // Draws are made for cells outside the grid as well: the vector at column 30 takes three
        // though two cells are written.
        EXPECT_EQ(scripted.draws_taken(), c.draws);
        std::vector<double> want = defaults;
        for (const auto& [column, value] : c.changed) want[static_cast<std::size_t>(column)] = value;
        // Compared with a tolerance because the quaternion cases go through sines and cosines.
        qirno_test::expect_near_all(cells(*emitter, 0, 0, P::SIZE), want);
        EXPECT_EQ(debug.lines().size(), c.reports);
    }
}

// The module without a property sits between the other two on purpose: if it drew a number, the
// second module would no longer receive 0.75.
TEST(MixPropertyModules, EveryModuleDrawsInListOrderAndTheLastOneWrites) {
    auto first = std::make_shared<QIRNO_MixRealModule>(P::ScaleX, 0.0, 4.0);
    auto inert = std::make_shared<QIRNO_MixRealModule>();
    auto second = std::make_shared<QIRNO_MixRealModule>(P::ScaleX, 0.0, 8.0);
    auto emitter = property_emitter({first, inert, second});
    {
        // The first module takes 0.25 and writes 4 * 0.25 = 1, then the second takes 0.75 and
        // writes 8 * 0.75 = 6 over it. The block ends this script before the next one begins.
        ScriptedRandom scripted({0.25, 0.75});
        emitter->spawn_particle();
        EXPECT_EQ(scripted.draws_taken(), 2);
        EXPECT_EQ(cell(*emitter, P::ScaleX, 0), 6.0) << "the second module's draw, 0.75, and its value";
    }
    {
        // The emitter holds the same module object, so the switch takes effect at the next spawn.
        // The first module alone now decides: 4 * 0.25 = 1, in row 1.
        second->Enabled = false;
        ScriptedRandom scripted({0.25, 0.75});
        emitter->spawn_particle();
        EXPECT_EQ(scripted.draws_taken(), 1) << "a disabled module draws nothing";
        EXPECT_EQ(cell(*emitter, P::ScaleX, 1), 1.0);
    }
}

TEST(MixPropertyModules, HoldTheObjectsGivenAndCloneTheDefaultTo) {
    auto from = v3(1, 1, 1);
    // A null To asks for the default, a copy of From as it is at this moment. One shared factor is
    // chosen, so a single scripted number is enough.
    auto module = std::make_shared<QIRNO_MixVec3Module>(P::ScaleX, from, nullptr, false);
    EXPECT_EQ(module->From, from);
    ASSERT_NE(module->To, from) << "the default To is a separate object";
    auto emitter = property_emitter({module});
    // Changed after the module was made, to tell a held object from a copied one. At factor 0.5 X
    // becomes 3 + (1 - 3) * 0.5 = 2; it would be 3 if To were the same object as From.
    from->X = 3;
    ScriptedRandom scripted({0.5});
    emitter->spawn_particle();
    // From moved to (3, 1, 1); To kept (1, 1, 1)
    EXPECT_EQ(cells(*emitter, P::ScaleX, 0, 3), (std::vector<double>{2.0, 1.0, 1.0}));

    auto a = std::make_shared<QIRNO_MixColorModule>(P::ColorR);
    auto b = std::make_shared<QIRNO_MixColorModule>(P::ColorR);
    // Each module makes its own default colour, opaque white, so editing one leaves the other as
    // it was.
    EXPECT_NE(a->From, b->From);
    EXPECT_EQ(a->From->Red, 255.0);
    EXPECT_EQ(a->From->Alpha, 1.0);
    // The default rotation is the identity, with W at 1, and not four zeros.
    EXPECT_EQ(QIRNO_MixQuaternionModule().From->W, 1.0);
}

TEST(MixPropertyModules, RefuseAnEndTakenAwayBeforeDrawingOrWriting) {
    auto module = std::make_shared<QIRNO_MixVec2Module>(P::ScaleX, v2(1, 1), v2(2, 2));
    auto emitter = property_emitter({module});
    // Spawned while both ends are present, so that row 0 holds a particle when the ends are
    // checked.
    emitter->spawn_particle();
    module->To = nullptr;
    // Taken after the spawn, so what differs later can only come from the call below.
    const std::vector<double> before = qirno_test::grid_cells(*emitter);
    ScriptedRandom scripted({0.5});
    try {
        // Calling the hook directly avoids a second spawn, which would itself fill a row and
        // change the grid.
        module->on_particle_start(*emitter, 0);
        ADD_FAILURE() << "no exception";
    } catch (const QIRNO_Exception& e) {
        // The message names the class and the end that is null.
        EXPECT_EQ(e.Message, "QIRNO_MixVec2Module: To holds no value");
    }
    // The ends are checked before the first draw, so a refused call leaves the random sequence
    // where it was for whatever draws next.
    EXPECT_EQ(scripted.draws_taken(), 0);
    EXPECT_EQ(qirno_test::grid_cells(*emitter), before);
}

} // namespace
