#include "tools/converter/child_lifetime.hpp"

#include "tools/converter/conversion_limits.hpp"
#include "tools/converter/convert.hpp"
#include "tools/converter/converter_time_limit.hpp"
#include "tools/converter/program_messages.hpp"
#include "tools/converter/program_stops.hpp"
#include "tools/converter/status_channel.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace qirno_converter {

namespace {

// The descriptor the setting names when it is an open pipe, else -1.
int channel_of(const char* setting) {
    const char* end = setting + std::strlen(setting);
    int descriptor = -1;
    const auto read = std::from_chars(setting, end, descriptor);
    struct stat info {};
    if (read.ec != std::errc() || read.ptr != end || descriptor < 0 || ::fstat(descriptor, &info) != 0 ||
        !S_ISFIFO(info.st_mode))
        return -1;
    return descriptor;
}

// Called by exit with the program's exit code, whichever way main ends.
void report_status(int status, void* channel) {
    const auto code = static_cast<unsigned char>(status);
    while (::write(int(reinterpret_cast<std::intptr_t>(channel)), &code, 1) < 0 && errno == EINTR) {
    }
}

void bound_address_space() {
#ifndef QIRNO_CONVERTER_UNBOUNDED_ADDRESS_SPACE
    rlimit current{};
    if (::getrlimit(RLIMIT_AS, &current) != 0)
        return;
    const auto bound = rlim_t(converter_address_space_bytes_max);
    const rlimit lowered{std::min(current.rlim_cur, bound), std::min(current.rlim_max, bound)};
    // an allocation the bound refuses says so, not just that it failed
    if (::setrlimit(RLIMIT_AS, &lowered) == 0)
        std::set_new_handler(address_space_exhausted);
#endif
}

} // namespace

int bind_to_caller() {
    const char* setting = std::getenv(status_channel_variable);
    if (setting == nullptr)
        return -1;
    const int channel = channel_of(setting);
    ::unsetenv(status_channel_variable);
    if (channel < 0)
        return -1;
    ::fcntl(channel, F_SETFD, FD_CLOEXEC);
    // a stop the program catches, so that the caller's going splits no commit
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    // a caller that went before the bond was made has closed its end
    pollfd watch{channel, POLLOUT, 0};
    if (::poll(&watch, 1, 0) == 1 && (watch.revents & POLLERR) != 0)
        ::_exit(int(status_failed));
    // on_exit, unlike atexit, hands over the exit code
    ::on_exit(report_status, reinterpret_cast<void*>(std::intptr_t(channel)));
    return channel;
}

std::optional<double> own_time_limit() {
    const char* setting = std::getenv(time_limit_variable);
    const auto limit = converter_time_limit(setting);
    if (!limit)
        say(std::string(time_limit_variable) + " is not a number of seconds above 0 and at most " +
            std::to_string(std::int64_t(time_limit_max)) + ": \"" + setting + "\"");
    return limit;
}

void bound_own_run(const std::string& input, const std::string& output, double limit, int channel) {
    // caught before the alarm is armed, however short the limit
    catch_stops(input, output, limit, channel);
    itimerval timer{};
    const double whole = std::floor(limit);
    timer.it_value.tv_sec = time_t(whole);
    // at least a microsecond: a zero timer would disarm the alarm
    timer.it_value.tv_usec = std::max(suseconds_t((limit - whole) * 1e6), suseconds_t(whole > 0 ? 0 : 1));
    ::setitimer(ITIMER_REAL, &timer, nullptr);
    bound_address_space();
}

} // namespace qirno_converter
