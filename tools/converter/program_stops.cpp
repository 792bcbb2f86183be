#include "tools/converter/program_stops.hpp"

#include "tools/converter/converter_child.hpp"
#include "tools/converter/converter_time_limit.hpp"
#include "tools/converter/program_messages.hpp"
#include "tools/converter/staged_file_names.hpp"
#include "tools/converter/status_channel.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string_view>

namespace qirno_converter {

namespace {

constexpr int stops[] = {SIGALRM, SIGINT, SIGTERM, SIGHUP};

// What the handler touches: made before it is installed and only read
// after, but for `held`, a lock-free atomic.
struct StopState {
    std::atomic<bool> held{false};
    int channel = -1;
    // the model file's folder, open: the staged files' folder until the commit
    int folder = -1;
    char prefix[512] = {};
    std::size_t prefix_size = 0;
    // what the alarm says, a line
    char said[8192] = {};
    std::size_t said_size = 0;
};

StopState state;

static_assert(std::atomic<bool>::is_always_lock_free);

void write_all(int fd, const void* data, std::size_t size) {
    const auto* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::write(fd, bytes, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        bytes += n;
        size -= std::size_t(n);
    }
}

// Only calls that are safe in a signal handler, wherever the program stands.
void remove_staged() {
    if (state.folder < 0)
        return;
    const std::string_view prefix(state.prefix, state.prefix_size);
    ::lseek(state.folder, 0, SEEK_SET);
    alignas(dirent64) char entries[4096];
    for (ssize_t got; (got = ::getdents64(state.folder, entries, sizeof entries)) > 0;) {
        for (ssize_t at = 0; at < got;) {
            const auto* entry = reinterpret_cast<const dirent64*>(entries + at);
            at += entry->d_reclen;
            if (is_staged_file_name(entry->d_name, prefix))
                ::unlinkat(state.folder, entry->d_name, 0);
        }
    }
}

extern "C" void on_stop(int number) {
    // the commit under way ends the program with its own outcome
    if (state.held.load())
        return;
    remove_staged();
    if (number == SIGALRM) {
        write_all(STDERR_FILENO, state.said, state.said_size);
        const auto code = static_cast<unsigned char>(status_timed_out);
        if (state.channel >= 0)
            write_all(state.channel, &code, 1);
        ::_exit(code);
    }
    // the others end the program on the signal itself, as they would have
    // without the handler
    struct sigaction plain {};
    plain.sa_handler = SIG_DFL;
    sigemptyset(&plain.sa_mask);
    ::sigaction(number, &plain, nullptr);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, number);
    ::raise(number);
    ::sigprocmask(SIG_UNBLOCK, &only, nullptr);
    ::_exit(128 + number);
}

} // namespace

void catch_stops(const std::string& input, const std::string& output, double limit, int channel) {
    state.held.store(false);
    state.channel = channel;
    state.said_size = 0;
    const int said = std::snprintf(state.said, sizeof state.said, "%s: %s: stopped after the time limit of %g s (%s)\n",
                                   program_name, input.c_str(), limit, time_limit_variable);
    if (channel < 0 && said > 0) {
        state.said_size = std::min(std::size_t(said), sizeof state.said - 1);
        state.said[state.said_size - 1] = '\n';
    }
    if (state.folder >= 0)
        ::close(state.folder);
    state.folder = -1;
    const std::string prefix = staged_file_prefix(output, long(::getpid()));
    if (prefix.size() <= sizeof state.prefix) {
        std::memcpy(state.prefix, prefix.data(), prefix.size());
        state.prefix_size = prefix.size();
        const std::filesystem::path folder = std::filesystem::path(output).parent_path();
        state.folder = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    }
    struct sigaction caught {};
    caught.sa_handler = on_stop;
    // one stop at a time; calls it interrupts go on
    sigemptyset(&caught.sa_mask);
    for (const int s : stops) sigaddset(&caught.sa_mask, s);
    caught.sa_flags = SA_RESTART;
    for (const int s : stops) ::sigaction(s, &caught, nullptr);
    ::sigprocmask(SIG_UNBLOCK, &caught.sa_mask, nullptr);
}

void hold_stops() {
    state.held.store(true);
    if (state.channel >= 0)
        write_all(state.channel, &commit_notice, 1);
}

} // namespace qirno_converter
