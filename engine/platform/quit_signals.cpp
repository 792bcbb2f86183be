#include "engine/platform/quit_signals.hpp"

#include <semaphore.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <ctime>
#include <string>

#include "engine/core/error.hpp"

namespace gm {
namespace {

// What a signal handler may touch: lock-free atomics and a semaphore, whose
// post is safe inside a handler.
std::atomic<bool> guard_alive{false};
std::atomic<bool> guard_stopping{false};
std::atomic<int> signals_seen{0};
std::atomic<int> last_signal{0};
sem_t wake;

constexpr int caught[] = {SIGINT, SIGTERM};
struct sigaction previous[2];

static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free);

extern "C" void on_quit_signal(int number) {
    last_signal.store(number);
    signals_seen.fetch_add(1);
    sem_post(&wake);
}

[[noreturn]] void leave_now(int number, const char* why) {
    // only calls that are safe wherever the main thread stands
    const std::string text = std::string("quit signal: ") + why + "; leaving at once\n";
    [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, text.data(), text.size());
    _exit(128 + number);
}

timespec deadline_after(std::chrono::milliseconds wait) {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    const long long nanoseconds = now.tv_nsec + static_cast<long long>(wait.count()) * 1000000LL;
    now.tv_sec += static_cast<time_t>(nanoseconds / 1000000000LL);
    now.tv_nsec = static_cast<long>(nanoseconds % 1000000000LL);
    return now;
}

// Waits for the semaphore until `deadline`; false when the time ran out.
bool wait_until(const timespec& deadline) {
    while (sem_timedwait(&wake, &deadline) != 0)
        if (errno == ETIMEDOUT)
            return false;
    return true;
}

void wait_forever() {
    while (sem_wait(&wake) != 0) {
    }
}

} // namespace

QuitSignalGuard::QuitSignalGuard(std::chrono::milliseconds grace) : grace_(grace) {
    if (grace.count() <= 0)
        throw Error("QuitSignalGuard: the grace of " + std::to_string(grace.count()) + " ms must be above 0");
    if (guard_alive.exchange(true))
        throw Error("QuitSignalGuard: a guard already catches the quit signals");
    sem_init(&wake, 0, 0);
    guard_stopping.store(false);
    signals_seen.store(0);
    struct sigaction action {};
    action.sa_handler = on_quit_signal;
    sigemptyset(&action.sa_mask);
    for (int i = 0; i < 2; ++i) sigaction(caught[i], &action, &previous[i]);
    watcher_ = std::thread([this] { watch_(); });
}

QuitSignalGuard::~QuitSignalGuard() {
    guard_stopping.store(true);
    sem_post(&wake);
    watcher_.join();
    for (int i = 0; i < 2; ++i) sigaction(caught[i], &previous[i], nullptr);
    sem_destroy(&wake);
    signals_seen.store(0);
    guard_alive.store(false);
}

void QuitSignalGuard::watch_() {
    wait_forever();
    if (guard_stopping.load())
        return;
    // a signal: the game has `grace_` to finish; a second signal or the
    // time running out ends it here
    const timespec deadline = deadline_after(grace_);
    while (wait_until(deadline)) {
        if (guard_stopping.load())
            return;
        if (signals_seen.load() > 1)
            leave_now(last_signal.load(), "a second signal");
    }
    if (!guard_stopping.load())
        leave_now(last_signal.load(), "the game did not end in time");
}

namespace detail {

bool quit_signal_received() { return signals_seen.load() > 0; }

} // namespace detail

} // namespace gm
