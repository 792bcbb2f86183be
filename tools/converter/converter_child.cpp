#include "tools/converter/converter_child.hpp"

#include "tools/converter/convert.hpp"
#include "tools/converter/converter_arguments.hpp"
#include "tools/converter/converter_wait.hpp"
#include "tools/converter/staged_file_names.hpp"
#include "tools/converter/status_channel.hpp"

#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

extern char** environ;

namespace qirno_converter {

namespace {

using Clock = std::chrono::steady_clock;

// How long a program stopped at the time limit, or whose channel closed,
// has to end before it is killed: its stop only removes its staged files.
constexpr auto stop_grace = std::chrono::seconds(5);

// The game's environment with the status channel named, and no other
// naming of it the game may carry.
class ChildEnvironment {
public:
    ChildEnvironment() {
        const std::string name = std::string(status_channel_variable) + "=";
        for (char** entry = environ; *entry != nullptr; ++entry) {
            if (std::strncmp(*entry, name.c_str(), name.size()) != 0)
                entries_.emplace_back(*entry);
        }
        entries_.push_back(name + std::to_string(status_channel_descriptor));
        for (auto& entry : entries_) pointers_.push_back(entry.data());
        pointers_.push_back(nullptr);
    }

    char* const* get() const { return pointers_.data(); }

private:
    std::vector<std::string> entries_;
    std::vector<char*> pointers_;
};

class SpawnSettings {
public:
    // `channel` is the write end the program gets as its status channel.
    explicit SpawnSettings(int channel) {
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
        ::posix_spawn_file_actions_adddup2(&actions_, channel, status_channel_descriptor);
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
        // the game's open files and sockets stay the game's
        ::posix_spawn_file_actions_addclosefrom_np(&actions_, status_channel_descriptor + 1);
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
           code == int(status_unwritable) || code == int(status_timed_out) || code == int(status_bad_time_limit);
}

} // namespace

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
                     time_limit_variable, time_limit_max, setting);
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

    StatusChannel channel;
    if (!channel.is_open()) {
        std::fprintf(stderr, "QIRNO converter: cannot run the converter program %s: %s\n", program.c_str(),
                     std::strerror(errno));
        return status_not_started;
    }
    const SpawnSettings settings(channel.writer());
    const ChildEnvironment environment;
    pid_t pid = 0;
    const int failed =
        ::posix_spawn(&pid, program.c_str(), settings.actions(), settings.attributes(), argv.data(), environment.get());
    channel.close_writer();
    if (failed != 0) {
        std::fprintf(stderr, "QIRNO converter: cannot run the converter program %s: %s\n", program.c_str(),
                     std::strerror(failed));
        return status_not_started;
    }

    const ConverterEnd end = await_converter(
        pid, channel, std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(*limit)), stop_grace);
    const int status = end.status;
    // a program stopped before its commit leaves the files it had staged; a
    // commit cut short leaves its kept files, which are not staged ones
    remove_staged_files(output, long(pid));
    const auto told = channel.status();
    const bool toldStatus = told && is_status(*told);
    // what the program told is what happened, a commit that ended past the
    // limit too; else a stop, the library's or the program's own alarm
    const bool alarmed = status != -1 && WIFSIGNALED(status) && WTERMSIG(status) == SIGALRM;
    if (toldStatus ? *told == int(status_timed_out) : end.stopped || alarmed) {
        std::fprintf(stderr, "QIRNO converter: %s: stopped after the time limit of %g s\n", input.c_str(), *limit);
        return status_timed_out;
    }
    if (toldStatus)
        return double(*told);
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
