/*
 * Checks what the five families of property modules have in common: the class name and ancestors
 * they report, and that one made without arguments changes nothing. A table pairs each name with a
 * factory, and one loop puts every module through the same two spawns and one update. The grid it
 * leaves must equal that of an emitter with no modules, and no random number may be drawn.
 */
#include "qirno.hpp"

#include "property_test_support.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using qirno_test::property_emitter;
using qirno_test::ScriptedRandom;

// M cannot be deduced from the argument, so callers name the class explicitly. Name and class are
// given separately, so the text is an independent check on what the object reports.
template <class M>
std::pair<std::string, std::function<std::shared_ptr<QIRNO_ParticleModule>()>> named(const char* name) {
    // The factory makes a new module per call and returns it as the base type, which lets one
    // table hold all the classes.
    return {name, [] { return std::make_shared<M>(); }};
}

// Every class of the five families: its name and lineage, and, made without
// arguments, no effect on a spawn or an update and no draw.
TEST(PropertyModules, AreNamedAfterTheirClassesAndInertWithoutAProperty) {
    // Six kinds of value in each of five families make thirty entries. A new module class is
    // covered once it is added here.
    const std::vector<std::pair<std::string, std::function<std::shared_ptr<QIRNO_ParticleModule>()>>> classes = {
        named<QIRNO_SetRealModule>("QIRNO_SetRealModule"),
        named<QIRNO_SetVec2Module>("QIRNO_SetVec2Module"),
        named<QIRNO_SetVec3Module>("QIRNO_SetVec3Module"),
        named<QIRNO_SetVec4Module>("QIRNO_SetVec4Module"),
        named<QIRNO_SetQuaternionModule>("QIRNO_SetQuaternionModule"),
        named<QIRNO_SetColorModule>("QIRNO_SetColorModule"),
        named<QIRNO_MixRealModule>("QIRNO_MixRealModule"),
        named<QIRNO_MixVec2Module>("QIRNO_MixVec2Module"),
        named<QIRNO_MixVec3Module>("QIRNO_MixVec3Module"),
        named<QIRNO_MixVec4Module>("QIRNO_MixVec4Module"),
        named<QIRNO_MixQuaternionModule>("QIRNO_MixQuaternionModule"),
        named<QIRNO_MixColorModule>("QIRNO_MixColorModule"),
        named<QIRNO_MixRealFromHealthModule>("QIRNO_MixRealFromHealthModule"),
        named<QIRNO_MixVec2FromHealthModule>("QIRNO_MixVec2FromHealthModule"),
        named<QIRNO_MixVec3FromHealthModule>("QIRNO_MixVec3FromHealthModule"),
        named<QIRNO_MixVec4FromHealthModule>("QIRNO_MixVec4FromHealthModule"),
        named<QIRNO_MixQuaternionFromHealthModule>("QIRNO_MixQuaternionFromHealthModule"),
        named<QIRNO_MixColorFromHealthModule>("QIRNO_MixColorFromHealthModule"),
        named<QIRNO_MixRealFromSpeedModule>("QIRNO_MixRealFromSpeedModule"),
        named<QIRNO_MixVec2FromSpeedModule>("QIRNO_MixVec2FromSpeedModule"),
        named<QIRNO_MixVec3FromSpeedModule>("QIRNO_MixVec3FromSpeedModule"),
        named<QIRNO_MixVec4FromSpeedModule>("QIRNO_MixVec4FromSpeedModule"),
        named<QIRNO_MixQuaternionFromSpeedModule>("QIRNO_MixQuaternionFromSpeedModule"),
        named<QIRNO_MixColorFromSpeedModule>("QIRNO_MixColorFromSpeedModule"),
        named<QIRNO_MixRealOverTimeModule>("QIRNO_MixRealOverTimeModule"),
        named<QIRNO_MixVec2OverTimeModule>("QIRNO_MixVec2OverTimeModule"),
        named<QIRNO_MixVec3OverTimeModule>("QIRNO_MixVec3OverTimeModule"),
        named<QIRNO_MixVec4OverTimeModule>("QIRNO_MixVec4OverTimeModule"),
        named<QIRNO_MixQuaternionOverTimeModule>("QIRNO_MixQuaternionOverTimeModule"),
        named<QIRNO_MixColorOverTimeModule>("QIRNO_MixColorOverTimeModule"),
    };
    // The reference goes through the same steps as the emitters below, two spawns and a tenth of a
    // second. Both calls and times must stay alike, or the grids would differ for reasons that
    // have nothing to do with the modules.
    auto reference = property_emitter({});
    reference->spawn_particle();
    reference->spawn_particle();
    reference->update(100000);
    const std::vector<double> untouched = qirno_test::grid_cells(*reference);
    for (const auto& [name, make] : classes) {
        SCOPED_TRACE(name);
        auto module = make();
        // The pointer is of the base type, so the name has to come from the object itself.
        EXPECT_EQ(qirno_class_get_name(*module), name);
        EXPECT_TRUE(module->is_instance("QIRNO_ParticleModule"));
        EXPECT_TRUE(module->is_instance("QIRNO_Class"));
        // Enabled by default, so it is the unset Property that makes the module do nothing and not
        // a switched-off module.
        EXPECT_TRUE(module->Enabled);
        auto emitter = property_emitter({module});
        // In place before the first spawn and kept through the update, so a draw in either phase
        // is counted.
        ScriptedRandom scripted({0.5, 0.5, 0.5, 0.5});
        emitter->spawn_particle();
        emitter->spawn_particle();
        emitter->update(100000);
        EXPECT_EQ(scripted.draws_taken(), 0);
        EXPECT_EQ(qirno_test::grid_cells(*emitter), untouched);
    }
}

} // namespace
