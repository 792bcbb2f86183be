// The converter program run by hand, as a user runs it: its command line,
// what it says and the codes it ends with.

#include "converter_program_run.hpp"
#include "gltf_fixture.hpp"
#include "importer_fixtures.hpp"

#include "support/temp_dir.hpp"

#include "qirno/importers/dll.hpp"
#include "qirno/model/model.hpp"

#include "tools/converter/convert.hpp"
#include "tools/converter/program_messages.hpp"

#include "engine/core/program_main.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using qirno_test::ProgramRun;
using qirno_test::run_converter;

namespace fs = std::filesystem;

// One triangle facing +z.
const char* const facing_up = "v 0 0 0\nv 1 0 0\nv 0 1 0\nvn 0 0 1\nf 1//1 2//1 3//1\n";

} // namespace

// In most of these cases an option stands right before the input path. A switch that took the next
// argument as its value would swallow that path and leave one path where two are needed.
TEST(ConverterByHand, ASwitchAloneTurnsOnAndNeverTakesTheNextArgument) {
    const qirno_test::TempDir dir;
    const std::string input = dir.write("up.obj", facing_up);
    const std::string output = dir.file("up.qirno");
    struct Case {
        const char* label;
        std::vector<std::string> options;
        float normal_z;
    };
    // The triangle's own normal has z 1, so -1 means the switch was on and 1 that it was off. In
    // the last case 12 has to go to the rate: left over, it would count as a third path.
    const std::vector<Case> cases = {
        {"no switch", {}, 1},
        {"the switch alone", {"--flip-normal"}, -1},
        {"the switch alone before --", {"--flip-normal", "--"}, -1},
        {"the switch set on", {"--flip-normal=1"}, -1},
        {"the switch set off", {"--flip-normal=0"}, 1},
        {"the last one wins", {"--flip-normal=1", "--flip-normal=0"}, 1},
        // a rate is no switch: its value may be the next argument
        {"a rate before its value", {"--flip-normal", "--sampling-rate", "12"}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Every case writes to the same name, so without this a run that wrote nothing could pass
        // on the file of the case before.
        fs::remove(output);
        std::vector<std::string> arguments = c.options;
        // The paths go last, which puts a closing -- between the options and the paths.
        arguments.insert(arguments.end(), {input, output});
        const ProgramRun run = run_converter(arguments);
        ASSERT_EQ(run.exit_code, 0) << run.said;
        const auto model = QIRNO_Model::from_path(output);
        ASSERT_EQ(model->Meshes.size(), 1u);
        // position then normal
        const std::vector<float> floats = qirno_test::floats_of(model->Meshes[0]->VertexBuffer);
        ASSERT_GE(floats.size(), 6u);
        // Float 5 is the z of the first vertex's normal, after three floats of position and the
        // normal's x and y.
        EXPECT_FLOAT_EQ(floats[5], c.normal_z);
        model->destroy();
    }
}

// The cases go through the program's exit codes: 2 for a command line or a source it cannot use, 3
// for a conversion that fails, 4 for an output it cannot write, and 0 for one that succeeds with a
// warning.
TEST(ConverterByHand, SaysEverythingUnderItsNameAndEndsWithItsStatus) {
    const qirno_test::TempDir dir;
    const std::string input = dir.write("up.obj", facing_up);
    const std::string output = dir.file("up.qirno");
    // a buffer outside the model's folder, and a material library there too
    fs::create_directory(dir.file("models"));
    qirno_test::GltfFixture triangle;
    triangle.node({{"name", "root"}, {"mesh", triangle.triangle()}});
    // The file exists and holds the very bytes the model needs, so the refusal can only come from
    // where it lies and not from a missing or broken buffer.
    dir.write("secret.bin", triangle.bytes());
    const std::string outward = dir.write("models/outward.gltf", triangle.text(std::string("../secret.bin")));
    dir.write("materials.mtl", "newmtl a\n");
    const std::string with_materials = dir.write("models/m.obj", std::string("mtllib ../materials.mtl\n") + facing_up);
    // an animation far past any length a file may have
    qirno_test::GltfFixture endless;
    // A million seconds is more than eleven days of movement.
    endless.move_x("walk", endless.node({{"name", "root"}, {"mesh", endless.triangle()}}), 1e6f);
    const std::string long_animation = dir.write("long.gltf", endless.text());
    struct Case {
        const char* label;
        std::vector<std::string> arguments;
        int exit_code;
        std::string said;
    };
    const std::vector<Case> cases = {
        {"one path", {input}, 2, "qirno-convert: needs an input and an output path"},
        {"an unknown option", {"--flip", input, output}, 2, "qirno-convert: unknown option \"--flip\""},
        {"a missing input", {dir.file("none.obj"), output}, 2, "qirno-convert: cannot read " + dir.file("none.obj")},
        {"a buffer outside the folder",
         {outward, output},
         2,
         "qirno-convert: cannot read " + outward + ": refused to read "},
        {"an animation too long", {long_animation, output}, 3, "qirno-convert: " + long_animation + ": Animation"},
        {"an output in no folder",
         {input, dir.file("none/up.qirno")},
         4,
         "qirno-convert: cannot write " + dir.file("none/up.qirno") + ": No such file or directory"},
        {"a material library outside the folder",
         {with_materials, output},
         0,
         "qirno-convert: warning: refused to read "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const ProgramRun run = run_converter(c.arguments);
        EXPECT_EQ(run.exit_code, c.exit_code) << run.said;
        // Searched for anywhere in the output, and some of the texts stop early: what follows
        // "refused to read" is left open.
        EXPECT_NE(run.said.find(c.said), std::string::npos) << run.said;
        // every line under one name, but the pointer to the usage
        std::istringstream lines(run.said);
        // Goes line by line, so a message that runs over several lines has to repeat the program's
        // name on each of them.
        for (std::string line; std::getline(lines, line);) {
            if (line == "Try 'qirno-convert --help' for its options.")
                continue;
            EXPECT_EQ(line.rfind("qirno-convert: ", 0), 0u) << line;
        }
    }
}

// Calls the program's outer function in the test's own process, since no command line could make
// the real program throw exactly these.
TEST(ConverterByHand, AnExceptionThatEscapesTheProgramIsSaidAndFailsTheConversion) {
    struct Case {
        const char* label;
        std::function<int()> body;
        int exit_code;
        std::string said;
    };
    // The bodies that only throw spell out their return type. Without it they would be taken to
    // return nothing and would not fit a function that returns int.
    const std::vector<Case> cases = {
        {"a status", [] { return 4; }, 4, ""},
        {"a standard exception", []() -> int { throw std::runtime_error("the disk is on fire"); }, 3,
         "qirno-convert: the disk is on fire\n"},
        {"anything else", []() -> int { throw 7; }, 3, "qirno-convert: stopped by an exception of an unknown kind\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        testing::internal::CaptureStderr();
        // The last argument is the code for a body that throws, 3 as the cases expect. A code the
        // body returns itself, such as 4, comes back unchanged and with nothing said.
        const int exit_code =
            gm::program_main(qirno_converter::program_name, c.body, int(qirno_converter::status_failed));
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.said);
        EXPECT_EQ(exit_code, c.exit_code);
    }
}
