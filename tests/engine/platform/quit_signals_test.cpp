/*
 * Checks the guard that turns SIGINT and SIGTERM into a quit request while it lives. The first
 * signal sets the request and starts a grace period; if the guard is destroyed in time, the
 * process goes on with its old handlers. If the grace runs out, or a second signal comes, the
 * process exits with 128 plus the signal's number. Those endings run in child processes, as they
 * would end the test run too.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <thread>

#include "engine/core/error.hpp"
#include "engine/platform/input.hpp"
#include "engine/platform/platform_state.hpp"
#include "engine/platform/quit_signals.hpp"

namespace {

using namespace std::chrono_literals;

class QuitSignalTest : public ::testing::Test {
protected:
    void SetUp() override { gm::detail::platform_reset(); }
    void TearDown() override { gm::detail::platform_reset(); }
};

TEST_F(QuitSignalTest, EachSignalAsksTheGameToEndAndTheHandlersGoBackAfter) {
    for (int number : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(number);
        struct sigaction before {};
        // A null new action only reads the current handler, to compare with the one found after
        // the guard is gone.
        sigaction(number, nullptr, &before);
        {
            const gm::QuitSignalGuard guard(5000ms);
            EXPECT_FALSE(gm::platform_quit_requested());
            // Raising a signal runs the handler on this thread before the call returns, so the
            // request can be checked at once.
            std::raise(number);
            EXPECT_TRUE(gm::platform_quit_requested());
        }
        // over before the grace ran out: the process goes on, the next guard
        // starts with no signal, and the handler found is back
        EXPECT_FALSE(gm::platform_quit_requested());
        struct sigaction after {};
        sigaction(number, nullptr, &after);
        EXPECT_EQ(after.sa_handler, before.sa_handler);
    }
}

TEST_F(QuitSignalTest, AGameStuckPastTheGraceOrASecondSignalEndsTheProcess) {
    // This style starts the test program afresh for the child instead of carrying on from a bare
    // fork, which matters when other threads may be running.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The sleep far outlasts the 100 ms grace, so the exit must come from the guard, with code 128
    // + 2 = 130.
    EXPECT_EXIT(
        {
            const gm::QuitSignalGuard guard(100ms);
            std::raise(SIGINT);
            std::this_thread::sleep_for(30s); // a frame held in the driver
        },
        ::testing::ExitedWithCode(128 + SIGINT), "did not end in time");
    // Here the grace of 60 s outlasts the sleeps, so the second signal is what ends the child,
    // with 128 + 15 = 143.
    EXPECT_EXIT(
        {
            const gm::QuitSignalGuard guard(60s);
            std::raise(SIGTERM);
            std::this_thread::sleep_for(50ms);
            std::raise(SIGTERM);
            std::this_thread::sleep_for(30s);
        },
        ::testing::ExitedWithCode(128 + SIGTERM), "a second signal");
}

TEST_F(QuitSignalTest, OneGuardAtATimeAndAGraceAboveZero) {
    const gm::QuitSignalGuard guard;
    // The first guard lives to the end of the test, so a second one is refused by its constructor.
    EXPECT_THROW(gm::QuitSignalGuard{}, gm::Error);
    gm::detail::platform_reset();
    EXPECT_THROW(gm::QuitSignalGuard(0ms), gm::Error);
}

} // namespace
