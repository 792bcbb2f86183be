// The converter program's time limit as a user meets it run by hand: the
// command line comes first, a setting it cannot take is refused with a
// status of its own, and a conversion that reaches the limit says so.

#include "gltf_fixture.hpp"

#include "support/temp_dir.hpp"

#include "qirno/importers/dll.hpp"

#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct ProgramRun {
    // the exit code, 128 + the signal for a program that died of one
    int exit_code = -1;
    // its standard output and error streams together
    std::string said;
};

// Runs the build's qirno-convert with `arguments` and the time limit set
// to `limit`, no shell between.
ProgramRun run_converter(const std::vector<std::string>& arguments, const std::string& limit) {
    const std::string program = qirno::detail::qirno_dll_resolve("Data/QIRNO/qirno-convert");
    std::vector<std::string> all = {program};
    all.insert(all.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& argument : all) argv.push_back(argument.data());
    argv.push_back(nullptr);
    const std::string variable = "QIRNO_CONVERTER_TIME_LIMIT=";
    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        if (std::strncmp(*entry, variable.c_str(), variable.size()) != 0)
            environment.emplace_back(*entry);
    }
    environment.push_back(variable + limit);
    std::vector<char*> envp;
    for (std::string& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);

    int out[2];
    if (::pipe(out) != 0)
        throw std::runtime_error("no pipe");
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    ::posix_spawn_file_actions_adddup2(&actions, out[1], 2);
    ::posix_spawn_file_actions_addclose(&actions, out[0]);
    ::posix_spawn_file_actions_addclose(&actions, out[1]);
    pid_t pid = 0;
    const int failed = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    ::posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    ProgramRun run;
    char chunk[4096];
    for (ssize_t n; (n = ::read(out[0], chunk, sizeof chunk)) > 0;) run.said.append(chunk, std::size_t(n));
    ::close(out[0]);
    if (failed != 0)
        throw std::runtime_error("cannot run " + program);
    int status = 0;
    ::waitpid(pid, &status, 0);
    run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return run;
}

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
    // the help names every status it ends with
    const ProgramRun help = run_converter({"--help"}, "soon");
    for (const char* status : {" 6 for a conversion stopped at its time limit", " 8 for a time limit setting"})
        EXPECT_NE(help.said.find(status), std::string::npos) << status;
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
