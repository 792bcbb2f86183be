// The converter program's life beside its caller: it goes when the caller
// goes, keeps the time limit on itself when nobody waits for it, and its
// status reaches the caller however the caller handles the end of a child.

#include "dll_fixtures.hpp"
#include "gltf_fixture.hpp"

#include "support/temp_dir.hpp"

#include "qirno/core/exception.hpp"
#include "qirno/importers/dll.hpp"

#include "engine/core/strings.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <utility>
#include <thread>

namespace {

namespace fs = std::filesystem;

// Generous: only a program that never ends takes this long.
constexpr auto patience = std::chrono::seconds(60);

// Whether `done` comes true before `patience` runs out, asked every few
// milliseconds.
bool eventually(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + patience;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// The state letter and the parent of process `pid`, from "pid (name) state
// parent ..." (the name may hold spaces and brackets); its name goes into
// `name`. A state of 0 when there is no such process.
std::pair<char, pid_t> state_of(const std::string& pid, std::string& name) {
    std::ifstream in("/proc/" + pid + "/stat");
    std::string stat;
    std::getline(in, stat);
    const auto open = stat.find('(');
    const auto close = stat.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close < open)
        return {0, 0};
    name = stat.substr(open + 1, close - open - 1);
    std::istringstream rest(stat.substr(close + 1));
    char state = 0;
    pid_t parent = 0;
    rest >> state >> parent;
    return {state, parent};
}

// The converter program whose parent is `caller`, or 0 while there is none.
pid_t converter_of(pid_t caller) {
    std::error_code error;
    for (const auto& entry : fs::directory_iterator("/proc", error)) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::string program;
        if (state_of(name, program).second == caller && program == "qirno-convert")
            return pid_t(std::stol(name));
    }
    return 0;
}

// A model whose reading never ends: the file of its buffer is a FIFO
// nothing writes to (a source that is no regular file is refused at once).
std::string hanging_input(const qirno_test::TempDir& dir) {
    qirno_test::GltfFixture gltf;
    gltf.node({{"name", "root"}, {"mesh", gltf.triangle()}});
    EXPECT_EQ(::mkfifo(dir.file("hang.bin").c_str(), 0600), 0);
    return dir.write("hang.gltf", gltf.text(std::string("hang.bin")));
}

std::string converter_program() {
    const std::string library = qirno::detail::qirno_dll_resolve("Data/QIRNO/libQIRNO.so");
    return library.substr(0, library.rfind('/') + 1) + "qirno-convert";
}

// Orphans of this process's children become its own, so a test can wait
// for a program whose caller it killed; put back after.
class OrphansComeHome {
public:
    OrphansComeHome() {
        ::prctl(PR_GET_CHILD_SUBREAPER, &old_);
        EXPECT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    }
    ~OrphansComeHome() { ::prctl(PR_SET_CHILD_SUBREAPER, old_); }
    OrphansComeHome(const OrphansComeHome&) = delete;
    OrphansComeHome& operator=(const OrphansComeHome&) = delete;

private:
    int old_ = 0;
};

// How the caller handles the end of its children, put back after.
class ChildEndHandling {
public:
    explicit ChildEndHandling(const struct sigaction& handling) { ::sigaction(SIGCHLD, &handling, &old_); }
    ~ChildEndHandling() { ::sigaction(SIGCHLD, &old_, nullptr); }
    ChildEndHandling(const ChildEndHandling&) = delete;
    ChildEndHandling& operator=(const ChildEndHandling&) = delete;

private:
    struct sigaction old_ {};
};

// A game's handler that reaps every child that ends, its own or not.
void reap_every_child(int) {
    const int saved = errno;
    while (::waitpid(-1, nullptr, WNOHANG) > 0) {
    }
    errno = saved;
}

} // namespace

TEST(ConverterLifetime, TheProgramGoesWhenItsCallerGoes) {
    struct Case {
        const char* label;
        // killed by the system, else ending on its own (the way a game
        // quits with a conversion running on another thread)
        bool killed;
    };
    const std::vector<Case> cases = {{"a caller that is killed", true}, {"a caller that exits", false}};
    const qirno_test::DataDirScope scope(false, gm::os_linux);
    const qirno_test::TempDir dir;
    const std::string input = hanging_input(dir);
    const OrphansComeHome orphans;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        int go[2];
        ASSERT_EQ(::pipe(go), 0);
        const pid_t caller = ::fork();
        ASSERT_GE(caller, 0);
        if (caller == 0) {
            ::close(go[1]);
            // only the caller's going may end this conversion
            ::setenv("QIRNO_CONVERTER_TIME_LIMIT", "3600", 1);
            std::thread([&] {
                try {
                    QIRNO_DLL().convert(input, dir.file("out.qirno"));
                } catch (const QIRNO_Exception&) {
                }
            }).detach();
            char byte = 0;
            while (::read(go[0], &byte, 1) < 0 && errno == EINTR) {
            }
            ::_exit(0);
        }
        ::close(go[0]);
        pid_t converter = 0;
        EXPECT_TRUE(eventually([&] { return (converter = converter_of(caller)) != 0; }));
        // past its start, asleep on the FIFO
        std::string program;
        EXPECT_TRUE(eventually([&] { return state_of(std::to_string(converter), program).first == 'S'; }));
        if (c.killed)
            ::kill(caller, SIGKILL);
        else
            EXPECT_EQ(::write(go[1], "x", 1), 1);
        ::close(go[1]);
        ASSERT_EQ(::waitpid(caller, nullptr, 0), caller);
        if (converter == 0)
            continue;
        const bool gone = eventually([&] { return ::waitpid(converter, nullptr, WNOHANG) == converter; });
        EXPECT_TRUE(gone) << "the converter program runs on without its caller";
        if (!gone) {
            ::kill(converter, SIGKILL);
            ::waitpid(converter, nullptr, 0);
        }
    }
}

// The program run by hand, with nobody to stop it.
TEST(ConverterLifetime, TheProgramKeepsTheTimeLimitOnItself) {
    struct Case {
        const char* label;
        const char* limit;
        // how it ends: on a signal, else with an exit code
        bool signalled;
        int end;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"a hang past the limit", "1", false, 6, ": stopped after the time limit of 1 s (QIRNO_CONVERTER_TIME_LIMIT)"},
        {"a limit that is no number", "soon", false, 8,
         "QIRNO_CONVERTER_TIME_LIMIT is not a number of seconds above 0 and at most 86400: \"soon\""},
    };
    const qirno_test::DataDirScope scope(false, gm::os_linux);
    const qirno_test::TempDir dir;
    const std::string input = hanging_input(dir);
    std::string program = converter_program();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string said = dir.file("said.txt");
        posix_spawn_file_actions_t actions;
        ::posix_spawn_file_actions_init(&actions);
        ::posix_spawn_file_actions_addopen(&actions, 2, said.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        std::string output = dir.file("out.qirno");
        std::string separator = "--";
        std::string source = input;
        char* argv[] = {program.data(), separator.data(), source.data(), output.data(), nullptr};
        std::vector<std::string> environment;
        for (char** entry = environ; *entry != nullptr; ++entry) {
            if (std::strncmp(*entry, "QIRNO_CONVERTER_TIME_LIMIT=", 27) != 0)
                environment.emplace_back(*entry);
        }
        environment.push_back(std::string("QIRNO_CONVERTER_TIME_LIMIT=") + c.limit);
        std::vector<char*> envp;
        for (auto& entry : environment) envp.push_back(entry.data());
        envp.push_back(nullptr);
        pid_t pid = 0;
        ASSERT_EQ(::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp.data()), 0);
        ::posix_spawn_file_actions_destroy(&actions);
        int status = 0;
        const bool ended = eventually([&] { return ::waitpid(pid, &status, WNOHANG) == pid; });
        EXPECT_TRUE(ended) << "the program runs on past its time limit";
        if (!ended) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            continue;
        }
        if (c.signalled) {
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.end) << status;
        } else {
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == c.end) << status;
        }
        std::ifstream in(said);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_NE(text.find(c.message), std::string::npos) << text;
    }
}

TEST(ConverterLifetime, AGoodConversionIsASuccessHoweverTheCallerHandlesTheEndOfAChild) {
    struct Case {
        const char* label;
        struct sigaction handling;
    };
    struct sigaction ignored {};
    ignored.sa_handler = SIG_IGN;
    struct sigaction unwaited {};
    unwaited.sa_handler = SIG_DFL;
    unwaited.sa_flags = SA_NOCLDWAIT;
    struct sigaction reaped {};
    reaped.sa_handler = reap_every_child;
    reaped.sa_flags = SA_RESTART;
    struct sigaction usual {};
    usual.sa_handler = SIG_DFL;
    const std::vector<Case> cases = {
        {"SIGCHLD ignored", ignored},
        {"children not waited for", unwaited},
        {"a handler that reaps every child", reaped},
        {"the default", usual},
    };
    const qirno_test::DataDirScope scope(false, gm::os_linux);
    qirno_test::GltfFixture gltf;
    gltf.move_x("walk", gltf.node({{"name", "root"}, {"mesh", gltf.triangle()}}), 1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const qirno_test::TempDir dir;
        const std::string input = dir.write("m.gltf", gltf.text());
        testing::internal::CaptureStderr();
        {
            const ChildEndHandling handling(c.handling);
            EXPECT_NO_THROW(QIRNO_DLL().convert(input, dir.file("m.qirno")));
        }
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_TRUE(fs::is_regular_file(dir.file("m.qirno"))) << said;
        EXPECT_TRUE(fs::is_regular_file(dir.file("m_walk.qianim"))) << said;
    }
}
