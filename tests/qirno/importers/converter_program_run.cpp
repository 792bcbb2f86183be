/*
 * Starts the converter as a child process with a pipe in place of its output and error streams,
 * collects what it says until the pipe closes, then waits for it and turns its wait status into
 * one number. The argument and environment texts are built first and stay alive through the start,
 * which takes bare pointers into them. Apart from that, a folder can be read into a map, so that a
 * test can compare it whole.
 */
#include "converter_program_run.hpp"

#include "qirno/importers/dll.hpp"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

extern char** environ;

namespace qirno_test {

namespace fs = std::filesystem;

namespace {

// This process's environment, the time limit setting replaced where one is given.
std::vector<std::string> environment_with(const std::optional<std::string>& time_limit) {
    // The equals sign belongs to the comparison, so a variable whose longer name merely starts the
    // same is kept.
    const std::string variable = "QIRNO_CONVERTER_TIME_LIMIT=";
    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        if (!time_limit || std::strncmp(*entry, variable.c_str(), variable.size()) != 0)
            environment.emplace_back(*entry);
    }
    if (time_limit)
        environment.push_back(variable + *time_limit);
    return environment;
}

// The pointers hold only while the texts are neither changed nor destroyed. The null at the end is
// how the started program finds the end of the list.
std::vector<char*> pointers_to(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (std::string& text : texts) pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

} // namespace

ProgramRun run_converter(const std::vector<std::string>& arguments, const std::optional<std::string>& time_limit) {
    const std::string program = qirno::detail::qirno_dll_resolve("Data/QIRNO/qirno-convert");
    std::vector<std::string> all = {program};
    all.insert(all.end(), arguments.begin(), arguments.end());
    const std::vector<char*> argv = pointers_to(all);
    std::vector<std::string> environment = environment_with(time_limit);
    const std::vector<char*> envp = pointers_to(environment);

    int out[2];
    if (::pipe(out) != 0)
        throw std::runtime_error("no pipe");
    // The child takes these steps in order: its two streams must become copies of the write end
    // before that end is closed.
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
    // Read to the end before the wait, since a child that fills the pipe would block and never
    // exit. The end comes only because this process has closed its own write end.
    for (ssize_t n; (n = ::read(out[0], chunk, sizeof chunk)) > 0;) run.said.append(chunk, std::size_t(n));
    ::close(out[0]);
    if (failed != 0)
        throw std::runtime_error("cannot run " + program);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A program ended by signal 9 gives 137.
    run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return run;
}

std::map<std::string, std::string> folder_contents(const std::string& folder) {
    std::map<std::string, std::string> out;
    for (const auto& entry : fs::directory_iterator(folder)) {
        std::string text;
        // Asked first, because opening a link would read the file it points to.
        if (entry.is_symlink()) {
            text = "-> " + fs::read_symlink(entry.path()).string();
        } else {
            std::ifstream in(entry.path(), std::ios::binary);
            text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        out[entry.path().filename().string()] = text;
    }
    return out;
}

} // namespace qirno_test
