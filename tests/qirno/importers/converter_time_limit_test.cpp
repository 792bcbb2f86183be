// The converter program's time limit as a user meets it run by hand: the
// command line comes first, a setting it cannot take is refused with a
// status of its own, and a conversion that reaches the limit says so.

#include "converter_program_run.hpp"
#include "gltf_fixture.hpp"

#include "support/temp_dir.hpp"

#include "qirno/importers/dll.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using qirno_test::ProgramRun;
using qirno_test::run_converter;

namespace fs = std::filesystem;

std::vector<std::string> folder_names(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

TEST(ConverterTimeLimitByHand, TheCommandLineComesFirstAndABadSettingHasAStatusOfItsOwn) {
    const qirno_test::TempDir dir;
    qirno_test::GltfFixture gltf;
    gltf.node({{"name", "root"}, {"mesh", gltf.triangle()}});
    const std::string input = dir.write("m.gltf", gltf.text());
    struct Case {
        const char* label;
        std::vector<std::string> arguments;
        int exit_code;
        std::string said;
    };
    const std::vector<Case> cases = {
        {"--help", {"--help"}, 0, "usage: qirno-convert"},
        {"--version", {"--version"}, 0, "qirno-convert (QIRNO) "},
        {"a command line it refuses",
         {"--flip", input, dir.file("m.qirno")},
         2,
         "qirno-convert: unknown option \"--flip\""},
        {"a conversion",
         {input, dir.file("m.qirno")},
         8,
         "qirno-convert: QIRNO_CONVERTER_TIME_LIMIT is not a number of seconds above 0 and at most 86400: \"soon\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const ProgramRun run = run_converter(c.arguments, "soon");
        EXPECT_EQ(run.exit_code, c.exit_code) << run.said;
        EXPECT_NE(run.said.find(c.said), std::string::npos) << run.said;
        EXPECT_FALSE(fs::exists(dir.file("m.qirno")));
    }
    // the help names every status it ends with, wrapped where it may be
    std::string help = run_converter({"--help"}, "soon").said;
    std::replace(help.begin(), help.end(), '\n', ' ');
    for (const char* status : {" 6 for a conversion stopped at its time limit", " 8 for a time limit setting"})
        EXPECT_NE(help.find(status), std::string::npos) << status;
}

TEST(ConverterTimeLimitByHand, AConversionThatReachesTheLimitSaysSoAndLeavesNothing) {
    const qirno_test::TempDir dir;
    qirno_test::GltfFixture gltf;
    gltf.move_x("walk", gltf.node({{"name", "root"}, {"mesh", gltf.triangle()}}), 1);
    const std::string input = dir.write("m.gltf", gltf.text());
    const auto before = folder_names(dir.path());
    // the alarm rings a microsecond in, whatever the conversion is doing
    const ProgramRun run = run_converter({input, dir.file("m.qirno")}, "0.000001");
    EXPECT_EQ(run.exit_code, 6) << run.said;
    EXPECT_EQ(run.said,
              "qirno-convert: " + input + ": stopped after the time limit of 1e-06 s (QIRNO_CONVERTER_TIME_LIMIT)\n");
    EXPECT_EQ(folder_names(dir.path()), before);
}
