// The library's wait for its converter program at the time limit: a
// program that is putting its files in place is let finish and its status
// stands; any other is stopped, and killed when it does not end.

#include "tools/converter/converter_wait.hpp"
#include "tools/converter/status_channel.hpp"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;

void tell(int channel, unsigned char byte) {
    while (::write(channel, &byte, 1) < 0 && errno == EINTR) {
    }
}

// Waits for the library's stop, which it must send to go on.
void await_stop() {
    sigset_t alarm;
    sigemptyset(&alarm);
    sigaddset(&alarm, SIGALRM);
    int got = 0;
    ::sigwait(&alarm, &got);
}

} // namespace

TEST(ConverterWait, ACommitUnderWayAtTheTimeLimitEndsWithItsOwnStatus) {
    struct Case {
        const char* label;
        // what the program does, on its status channel
        std::function<void(int channel)> program;
        bool stopped;
        // what the library reads: the status told, -1 for none, and how
        // the program ended
        int told;
        bool exited;
        int end;
    };
    const std::vector<Case> cases = {
        {"a commit under way at the limit",
         [](int channel) {
             tell(channel, qirno_converter::commit_notice);
             await_stop();
             tell(channel, 0);
             ::_exit(0);
         },
         true, 0, true, 0},
        {"a commit that failed and put every file back",
         [](int channel) {
             tell(channel, qirno_converter::commit_notice);
             await_stop();
             tell(channel, 4);
             ::_exit(4);
         },
         true, 4, true, 4},
        {"no commit at the limit",
         [](int channel) {
             await_stop();
             tell(channel, 6);
             ::_exit(6);
         },
         true, 6, true, 6},
        {"a program deaf to its stop",
         [](int) {
             for (;;) ::pause();
         },
         true, -1, false, SIGKILL},
        {"a program done before the limit",
         [](int channel) {
             tell(channel, qirno_converter::commit_notice);
             tell(channel, 0);
             ::_exit(0);
         },
         false, 0, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        qirno_converter::StatusChannel channel;
        ASSERT_TRUE(channel.is_open());
        // the stop waits in the program, as its own handler would take it
        sigset_t alarm, old;
        sigemptyset(&alarm);
        sigaddset(&alarm, SIGALRM);
        ::sigprocmask(SIG_BLOCK, &alarm, &old);
        const pid_t pid = ::fork();
        if (pid == 0) {
            c.program(channel.writer());
            ::_exit(70);
        }
        ::sigprocmask(SIG_SETMASK, &old, nullptr);
        ASSERT_GT(pid, 0);
        channel.close_writer();
        const bool done_early = !c.stopped;
        const auto end = qirno_converter::await_converter(pid, channel, done_early ? 60s : 50ms, 2s);
        EXPECT_EQ(end.stopped, c.stopped);
        EXPECT_EQ(channel.status().value_or(-1), c.told);
        if (c.exited) {
            EXPECT_TRUE(WIFEXITED(end.status) && WEXITSTATUS(end.status) == c.end) << end.status;
        } else {
            EXPECT_TRUE(WIFSIGNALED(end.status) && WTERMSIG(end.status) == c.end) << end.status;
        }
    }
}
