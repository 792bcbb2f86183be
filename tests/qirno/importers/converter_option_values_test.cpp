// The values the converter's options take: on its command line, those the
// library's set functions take and no other, refused before the source is
// read; through the library, whatever its set functions took.

#include "converter_program_run.hpp"
#include "dll_fixtures.hpp"
#include "gltf_fixture.hpp"
#include "importer_fixtures.hpp"

#include "support/temp_dir.hpp"

#include "qirno/animation/animation.hpp"
#include "qirno/importers/dll.hpp"
#include "qirno/model/model.hpp"

#include "engine/core/strings.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using qirno_test::ProgramRun;
using qirno_test::run_converter;

namespace fs = std::filesystem;

// A triangle moved over one second: a file whose animation the rate and the
// level shape.
std::string animated_triangle(const qirno_test::TempDir& dir) {
    // The node holds the mesh and the animation moves that node, so a conversion of this file has
    // both a model and one animation to write.
    qirno_test::GltfFixture file;
    file.move_x("slide", file.node({{"name", "root"}, {"mesh", file.triangle()}}), 1.0f);
    return dir.write("slide.gltf", file.text());
}

// Looks at the folder itself and not below it, in no set order, so a caller that wants one certain
// file first checks that there is just one.
std::vector<fs::path> animation_files(const qirno_test::TempDir& dir) {
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(dir.path()))
        if (entry.path().extension() == ".qianim")
            found.push_back(entry.path());
    return found;
}

} // namespace

TEST(ConverterOptionValues, AValueTheLibraryWouldNotTakeIsRefusedBeforeTheSourceIsRead) {
    const qirno_test::TempDir dir;
    const std::string input = animated_triangle(dir);
    const std::string output = dir.file("slide.qirno");
    struct Case {
        const char* argument;
        const char* why;
    };
    // 0 and 1001 stand just outside the rate's two ends. 2.5 lies between them and fails only for
    // its fraction, and nan is there because it compares false with both ends of a range. 0.5 for
    // the switch is a value that set_flip_normal takes further down and the command line does not.
    const Case cases[] = {
        {"--sampling-rate=0", "is not a whole number from 1 to 1000"},
        {"--sampling-rate=-5", "is not a whole number from 1 to 1000"},
        {"--sampling-rate=2.5", "is not a whole number from 1 to 1000"},
        {"--sampling-rate=1e9", "is not a whole number from 1 to 1000"},
        {"--sampling-rate=1001", "is not a whole number from 1 to 1000"},
        {"--optimize-animations=3", "is not a number from 0 to 2"},
        {"--optimize-animations=-1", "is not a number from 0 to 2"},
        {"--optimize-animations=nan", "is not a number from 0 to 2"},
        {"--flip-normal=2", "is not 0 or 1"},
        {"--flip-normal=0.5", "is not 0 or 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argument);
        const ProgramRun run = run_converter({c.argument, input, output});
        EXPECT_EQ(run.exit_code, 2) << run.said;
        const std::string said = std::string("qirno-convert: \"") + c.argument + "\" " + c.why;
        // rfind from position 0 finds the text at the very start or not at all, so this is a test
        // of how the output begins, here with the argument quoted back as it was typed.
        EXPECT_EQ(run.said.rfind(said, 0), 0u) << run.said;
        EXPECT_NE(run.said.find("Try 'qirno-convert --help' for its options."), std::string::npos) << run.said;
        // All the cases share one folder, so these two lines also show that no earlier case left a
        // file behind.
        EXPECT_FALSE(fs::exists(output));
        EXPECT_TRUE(animation_files(dir).empty());
    }
}

TEST(ConverterOptionValues, TheValuesAtTheBoundsConvert) {
    const qirno_test::TempDir dir;
    const std::string input = animated_triangle(dir);
    const std::string output = dir.file("slide.qirno");
    // Both ends of each range count as inside it. 1.5 shows that the optimizing level may have a
    // fraction, which the rate may not.
    for (const char* argument : {"--sampling-rate=1", "--sampling-rate=1000", "--optimize-animations=0",
                                 "--optimize-animations=1.5", "--optimize-animations=2", "--flip-normal=0"}) {
        SCOPED_TRACE(argument);
        const ProgramRun run = run_converter({argument, input, output});
        EXPECT_EQ(run.exit_code, 0) << run.said;
        EXPECT_TRUE(fs::exists(output));
        // The six runs write to the same names, so a count of one also shows that a later run
        // replaces the animation file and adds no second one.
        EXPECT_EQ(animation_files(dir).size(), 1u);
    }
}

// The library's switches take any number, 0 off; its program's command line
// 0 or 1, which is what the library hands it.
TEST(ConverterOptionValues, WhatTheSetFunctionsTookReachesTheProgram) {
    const qirno_test::DataDirScope scope(false, gm::os_linux);
    const qirno_test::TempDir dir;
    const std::string input = animated_triangle(dir);
    const std::string output = dir.file("slide.qirno");
    QIRNO_DLL dll;
    // 0.5 is on for the library, though the command line refuses it as typed, so the conversion
    // can succeed only if the switch is handed on as 1.
    dll.set_flip_normal(0.5).set_optimize_animations(1.5).set_sampling_rate(1000);
    EXPECT_NO_THROW(dll.convert(input, output));
    // Done before the first ASSERT, which leaves the test when it fails: the options belong to no
    // object and would otherwise stay set for the tests that follow.
    qirno_test::reset_converter_options();
    const auto model = QIRNO_Model::from_path(output);
    ASSERT_EQ(model->Meshes.size(), 1u);
    // position then the generated normal, turned round
    const std::vector<float> floats = qirno_test::floats_of(model->Meshes[0]->VertexBuffer);
    ASSERT_GE(floats.size(), 6u);
    // Floats 0 to 2 are the first vertex's position and 3 to 5 its normal, so this is the normal's
    // z.
    EXPECT_FLOAT_EQ(floats[5], -1.0f);
    model->destroy();
    const std::vector<fs::path> animations = animation_files(dir);
    ASSERT_EQ(animations.size(), 1u);
    EXPECT_EQ(QIRNO_Animation::from_path(animations[0].string())->TicsPerSecond, 1000);
}
