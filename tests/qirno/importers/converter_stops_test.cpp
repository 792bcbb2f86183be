// The converter program stopped (its time limit, Ctrl+C, SIGTERM) around
// its commit: before it, the staged files go and the program says why;
// inside it, nothing splits the files put in place, and what a commit cut
// short by a kill leaves keeps the old file.

#include "converter_program_run.hpp"
#include "other_file_system_dir.hpp"

#include "support/temp_dir.hpp"

#include "tools/converter/program_stops.hpp"
#include "tools/converter/staged_file_names.hpp"
#include "tools/converter/staged_output.hpp"
#include "tools/converter/status_channel.hpp"

#include "engine/core/replacing_file.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace {

using qirno_test::folder_contents;

namespace fs = std::filesystem;
using qirno_converter::StagedOutput;

// The stop a seam sends the program it runs in, once; 0 for none.
int stop_to_send = 0;

void send_stop() {
    const int stop = stop_to_send;
    stop_to_send = 0;
    if (stop != 0)
        ::raise(stop);
}

// The stop lands right after the first target is replaced: a rename onto a
// name that is no hidden staged or kept one.
int rename_then_stop(const char* from, const char* to) {
    const int renamed = std::rename(from, to);
    if (renamed == 0 && fs::path(to).filename().string().front() != '.')
        send_stop();
    return renamed;
}

// The stop lands after every rename, before the folder is synced.
void stop_then_sync(const std::string& folder) {
    send_stop();
    gm::detail::sync_folder(folder);
}

// The program dies right after the first target is replaced, as a kill no
// handler sees would end it.
int rename_then_die(const char* from, const char* to) {
    const int renamed = std::rename(from, to);
    if (renamed == 0 && fs::path(to).filename().string().front() != '.')
        ::_exit(9);
    return renamed;
}

std::string read_all(int fd) {
    std::string text;
    char chunk[256];
    for (ssize_t n; (n = ::read(fd, chunk, sizeof chunk)) > 0;) text.append(chunk, std::size_t(n));
    return text;
}

void write(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

const std::vector<std::string> targets = {"m.qirno", "m_a.qianim", "m_b.qianim"};

// A conversion's three files beside the old ones in `out`, the model file
// through a link into `elsewhere` when `linked`.
void lay_old_files(const qirno_test::TempDir& out, const qirno_test::OtherFileSystemDir& elsewhere, bool linked) {
    if (linked) {
        write(elsewhere.file("model.qirno"), "old m.qirno");
        fs::create_symlink(elsewhere.file("model.qirno"), out.file("m.qirno"));
    } else {
        write(out.file("m.qirno"), "old m.qirno");
    }
    write(out.file("m_a.qianim"), "old m_a.qianim");
    write(out.file("m_b.qianim"), "old m_b.qianim");
}

struct ProgramEnd {
    int status = 0;
    // what it said on the standard error stream
    std::string said;
    // what it told on its status channel
    std::string told;
};

// Runs `body` as a converter program that catches its stops for the
// conversion of "m.gltf" into `output`, in a process of its own whose exit
// code `body` gives; with a status channel when `told`, else as run by hand.
ProgramEnd run_program(const qirno_test::TempDir& scratch, const std::string& output, bool told,
                       const std::function<int()>& body) {
    int channel[2];
    EXPECT_EQ(::pipe(channel), 0);
    const std::string said = scratch.file("said.txt");
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(channel[0]);
        const int err = ::open(said.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(err, 2);
        if (!told)
            ::close(channel[1]);
        qirno_converter::catch_stops("m.gltf", output, 1.5, told ? channel[1] : -1);
        ::_exit(body());
    }
    ::close(channel[1]);
    ProgramEnd end;
    end.told = read_all(channel[0]);
    ::close(channel[0]);
    EXPECT_EQ(::waitpid(pid, &end.status, 0), pid);
    std::ifstream in(said);
    end.said.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return end;
}

// Stages the new files of `targets` in `staged`.
bool stage_all(StagedOutput& staged, const qirno_test::TempDir& out) {
    for (const std::string& name : targets) {
        const std::string text = "new " + name;
        if (!staged.write(out.file(name), reinterpret_cast<const std::uint8_t*>(text.data()), text.size()))
            return false;
    }
    return true;
}

} // namespace

TEST(ConverterStops, NoStopSplitsTheCommit) {
    struct Case {
        const char* label;
        int stop;
        // the stop lands between the renames and the folder sync, else
        // between the first two renames
        bool at_sync;
        bool linked;
    };
    const std::vector<Case> cases = {
        {"the time limit between two renames", SIGALRM, false, false},
        {"the time limit between the renames and the sync", SIGALRM, true, false},
        {"Ctrl+C between two renames", SIGINT, false, false},
        {"SIGTERM between the renames and the sync", SIGTERM, true, false},
        {"the time limit between two renames, the model through a link elsewhere", SIGALRM, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const qirno_test::TempDir out;
        const qirno_test::TempDir scratch;
        const qirno_test::OtherFileSystemDir elsewhere;
        lay_old_files(out, elsewhere, c.linked);
        const ProgramEnd end = run_program(scratch, out.file("m.qirno"), true, [&] {
            StagedOutput staged(out.file("m.qirno"), c.at_sync ? nullptr : rename_then_stop,
                                c.at_sync ? stop_then_sync : nullptr);
            if (!stage_all(staged, out))
                return 50;
            stop_to_send = c.stop;
            std::string refused;
            return staged.commit(refused) ? 0 : 51;
        });
        // the commit ends the program with its outcome: every file new
        EXPECT_TRUE(WIFEXITED(end.status) && WEXITSTATUS(end.status) == 0) << end.status << " " << end.said;
        EXPECT_EQ(end.said, "");
        EXPECT_EQ(end.told, std::string(1, char(qirno_converter::commit_notice)));
        std::map<std::string, std::string> expected;
        for (const std::string& name : targets) expected[name] = "new " + name;
        if (c.linked) {
            expected["m.qirno"] = "-> " + elsewhere.file("model.qirno");
            EXPECT_EQ(folder_contents(elsewhere.path()),
                      (std::map<std::string, std::string>{{"model.qirno", "new m.qirno"}}));
        }
        EXPECT_EQ(folder_contents(out.path()), expected);
    }
}

TEST(ConverterStops, AStopBeforeTheCommitRemovesTheStagedFilesAndSaysWhy) {
    struct Case {
        const char* label;
        int stop;
        // run by the library, with a status channel
        bool told;
        // the program's exit code, else the signal it ends on
        bool exits;
        int end;
        std::string said;
        std::string told_status;
    };
    const std::vector<Case> cases = {
        {"the time limit by hand", SIGALRM, false, true, 6,
         "qirno-convert: m.gltf: stopped after the time limit of 1.5 s (QIRNO_CONVERTER_TIME_LIMIT)\n", ""},
        // the library says it, naming the conversion
        {"the time limit, run by the library", SIGALRM, true, true, 6, "", std::string(1, '\6')},
        {"Ctrl+C", SIGINT, false, false, SIGINT, "", ""},
        {"SIGTERM", SIGTERM, false, false, SIGTERM, "", ""},
        {"SIGHUP", SIGHUP, false, false, SIGHUP, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const qirno_test::TempDir out;
        const qirno_test::TempDir scratch;
        const qirno_test::OtherFileSystemDir elsewhere;
        lay_old_files(out, elsewhere, false);
        const auto before = folder_contents(out.path());
        const ProgramEnd end = run_program(scratch, out.file("m.qirno"), c.told, [&] {
            // no destructor of the staging runs: the stop alone removes its files
            auto* staged = new StagedOutput(out.file("m.qirno"));
            if (!stage_all(*staged, out))
                return 50;
            ::raise(c.stop);
            return 51;
        });
        if (c.exits) {
            EXPECT_TRUE(WIFEXITED(end.status) && WEXITSTATUS(end.status) == c.end) << end.status;
        } else {
            EXPECT_TRUE(WIFSIGNALED(end.status) && WTERMSIG(end.status) == c.end) << end.status;
        }
        EXPECT_EQ(end.said, c.said);
        EXPECT_EQ(end.told, c.told_status);
        EXPECT_EQ(folder_contents(out.path()), before);
    }
}

TEST(ConverterStops, ACommitCutShortByAKillKeepsTheOldFileFromTheLibrarysCleanUp) {
    const qirno_test::TempDir out;
    const qirno_test::TempDir scratch;
    const qirno_test::OtherFileSystemDir elsewhere;
    lay_old_files(out, elsewhere, false);
    pid_t program = 0;
    const ProgramEnd end = run_program(scratch, out.file("m.qirno"), true, [&] {
        StagedOutput staged(out.file("m.qirno"), rename_then_die);
        if (!stage_all(staged, out))
            return 50;
        std::string refused;
        staged.commit(refused);
        return 51;
    });
    ASSERT_TRUE(WIFEXITED(end.status) && WEXITSTATUS(end.status) == 9) << end.status;
    // the library's clean-up after the program it started
    for (const auto& entry : fs::directory_iterator(out.path())) {
        const std::string name = entry.path().filename().string();
        const auto dot = name.find(".m.qirno.");
        if (dot == 0)
            program = pid_t(std::stol(name.substr(std::string(".m.qirno.").size())));
    }
    ASSERT_NE(program, 0);
    qirno_converter::remove_staged_files(out.file("m.qirno"), long(program));
    // the model file is new and its old text lives on under a hidden name
    const auto after = folder_contents(out.path());
    EXPECT_EQ(after.at("m.qirno"), "new m.qirno");
    bool kept = false;
    for (const auto& [name, text] : after) kept = kept || (name.front() == '.' && text == "old m.qirno");
    EXPECT_TRUE(kept) << "the old model file is gone";
}
