#include "tools/converter/converter_child.hpp"

#include "tools/converter/convert.hpp"
#include "tools/converter/converter_arguments.hpp"
#include "tools/converter/staged_file_names.hpp"

#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

extern char** environ;

namespace qirno_converter {

namespace {

using Clock = std::chrono::steady_clock;

// A descriptor that becomes readable when the process ends, or -1 where the
// system has none (then the wait polls).
int process_descriptor(pid_t pid) {
#ifdef SYS_pidfd_open
    return int(::syscall(SYS_pidfd_open, pid, 0));
#else
    (void)pid;
    return -1;
#endif
}

// Waits for the end of `pid` until `deadline`; true with its wait status
// when it ended, false when the deadline came first.
bool wait_until(pid_t pid, Clock::time_point deadline, int& status) {
    const int descriptor = process_descriptor(pid);
    auto pause = std::chrono::milliseconds(1);
    bool ended = false;
    for (;;) {
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid) {
            ended = true;
            break;
        }
        if (done < 0 && errno != EINTR) {
            // the process is gone without a status (SIGCHLD ignored): it ended
            status = -1;
            ended = true;
            break;
        }
        const auto now = Clock::now();
        if (now >= deadline)
            break;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now);
        if (descriptor >= 0) {
            pollfd watch{descriptor, POLLIN, 0};
            ::poll(&watch, 1, int(std::min<long long>(left.count() + 1, 1000)));
        } else {
            std::this_thread::sleep_for(std::min<Clock::duration>(pause, deadline - now));
            pause = std::min(pause * 2, std::chrono::milliseconds(20));
        }
    }
    if (descriptor >= 0)
        ::close(descriptor);
    return ended;
}

class SpawnSettings {
public:
    SpawnSettings() {
        ::posix_spawn_file_actions_init(&actions_);
        ::posix_spawnattr_init(&attributes_);
        // nothing to read; what the program prints goes where the library's
        // messages go, or nowhere when the game has closed that stream
        ::posix_spawn_file_actions_addopen(&actions_, 0, "/dev/null", O_RDONLY, 0);
        if (::fcntl(2, F_GETFD) != -1) {
            ::posix_spawn_file_actions_adddup2(&actions_, 2, 1);
        } else {
            ::posix_spawn_file_actions_addopen(&actions_, 1, "/dev/null", O_WRONLY, 0);
            ::posix_spawn_file_actions_addopen(&actions_, 2, "/dev/null", O_WRONLY, 0);
        }
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
        // the game's open files and sockets stay the game's
        ::posix_spawn_file_actions_addclosefrom_np(&actions_, 3);
#endif
        // the game's blocked or ignored signals are not the program's
        sigset_t none, defaults;
        sigemptyset(&none);
        sigemptyset(&defaults);
        for (const int s : {SIGPIPE, SIGINT, SIGQUIT, SIGHUP, SIGTERM, SIGCHLD, SIGALRM, SIGUSR1, SIGUSR2})
            sigaddset(&defaults, s);
        ::posix_spawnattr_setsigmask(&attributes_, &none);
        ::posix_spawnattr_setsigdefault(&attributes_, &defaults);
        ::posix_spawnattr_setflags(&attributes_, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    }
    ~SpawnSettings() {
        ::posix_spawnattr_destroy(&attributes_);
        ::posix_spawn_file_actions_destroy(&actions_);
    }
    SpawnSettings(const SpawnSettings&) = delete;
    SpawnSettings& operator=(const SpawnSettings&) = delete;

    const posix_spawn_file_actions_t* actions() const { return &actions_; }
    const posix_spawnattr_t* attributes() const { return &attributes_; }

private:
    posix_spawn_file_actions_t actions_;
    posix_spawnattr_t attributes_;
};

bool is_status(int code) {
    return code == int(status_ok) || code == int(status_unreadable) || code == int(status_failed) ||
           code == int(status_unwritable);
}

} // namespace

std::optional<double> converter_time_limit(const char* setting) {
    if (setting == nullptr)
        return default_time_limit;
    const char* end = setting + std::strlen(setting);
    double seconds = 0;
    const auto read = std::from_chars(setting, end, seconds);
    if (read.ec != std::errc() || read.ptr != end || !(seconds > 0 && seconds <= max_time_limit))
        return std::nullopt;
    return seconds;
}

std::string converter_program_path() {
    Dl_info info{};
    if (::dladdr(reinterpret_cast<void*>(&converter_program_path), &info) == 0 || info.dli_fname == nullptr)
        return {};
    char* library = ::realpath(info.dli_fname, nullptr);
    if (library == nullptr)
        return {};
    std::string path = library;
    std::free(library);
    return path.substr(0, path.rfind('/') + 1) + "qirno-convert";
}

double run_converter_child(const std::string& input, const std::string& output, const ConverterOptions& options) {
    const char* setting = std::getenv(time_limit_variable);
    const auto limit = converter_time_limit(setting);
    if (!limit) {
        std::fprintf(stderr, "QIRNO converter: %s is not a number of seconds above 0 and at most %g: \"%s\"\n",
                     time_limit_variable, max_time_limit, setting);
        return status_bad_time_limit;
    }
    const std::string program = converter_program_path();
    if (program.empty() || ::access(program.c_str(), X_OK) != 0) {
        std::fprintf(stderr, "QIRNO converter: cannot run the converter program %s: %s\n",
                     program.empty() ? "beside the library" : program.c_str(),
                     program.empty() ? "the library's own file is unknown" : std::strerror(errno));
        return status_not_started;
    }

    std::vector<std::string> arguments = {program};
    for (auto& option : option_arguments(options)) arguments.push_back(std::move(option));
    arguments.insert(arguments.end(), {"--", input, output});
    std::vector<char*> argv;
    for (auto& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);

    const SpawnSettings settings;
    pid_t pid = 0;
    const int failed =
        ::posix_spawn(&pid, program.c_str(), settings.actions(), settings.attributes(), argv.data(), environ);
    if (failed != 0) {
        std::fprintf(stderr, "QIRNO converter: cannot run the converter program %s: %s\n", program.c_str(),
                     std::strerror(failed));
        return status_not_started;
    }

    const auto deadline =
        Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(*limit));
    int status = 0;
    const bool ended = wait_until(pid, deadline, status);
    if (!ended) {
        ::kill(pid, SIGKILL);
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }
    // a program stopped part way leaves the files it had not put in place
    remove_staged_files(output, long(pid));
    if (!ended) {
        std::fprintf(stderr, "QIRNO converter: %s: stopped after the time limit of %g s\n", input.c_str(), *limit);
        return status_timed_out;
    }
    if (status != -1 && WIFEXITED(status) && is_status(WEXITSTATUS(status)))
        return double(WEXITSTATUS(status));
    if (status != -1 && WIFSIGNALED(status))
        std::fprintf(stderr, "QIRNO converter: %s: the converter program crashed (signal %d, %s)\n", input.c_str(),
                     WTERMSIG(status), ::strsignal(WTERMSIG(status)));
    else if (status != -1 && WIFEXITED(status))
        std::fprintf(stderr, "QIRNO converter: %s: the converter program stopped with exit code %d\n", input.c_str(),
                     WEXITSTATUS(status));
    else
        std::fprintf(stderr, "QIRNO converter: %s: the converter program ended without a status\n", input.c_str());
    return status_crashed;
}

} // namespace qirno_converter
