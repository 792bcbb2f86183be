#include "tools/converter/converter_wait.hpp"

#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <thread>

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

} // namespace

ConverterEnd await_converter(pid_t pid, StatusChannel& channel, Clock::duration limit, Clock::duration grace) {
    ConverterEnd end;
    // the status comes on the channel; the process's own end only tells how
    // a program that told none ended, and is not there to read at all when
    // the game ignores SIGCHLD
    bool closed = channel.read_until(Clock::now() + limit);
    if (!closed) {
        end.stopped = true;
        ::kill(pid, SIGALRM);
        closed = channel.read_until(Clock::now() + grace);
        // a commit under way is waited for: stopped part way it would leave
        // some files new and some old
        if (!closed && channel.committing())
            closed = channel.read_until(Clock::time_point::max());
    }
    // a closed channel is a program that ends
    bool ended = closed && wait_until(pid, Clock::now() + grace, end.status);
    if (!ended) {
        end.stopped = true;
        ::kill(pid, SIGKILL);
        while (::waitpid(pid, &end.status, 0) < 0) {
            if (errno != EINTR) {
                end.status = -1;
                break;
            }
        }
    }
    return end;
}

} // namespace qirno_converter
