#pragma once

#include <chrono>
#include <thread>

// Ctrl+C (SIGINT) and SIGTERM ask the game to end, as the window's close
// button does: platform_quit_requested() answers true from the signal on, and
// the play loop ends after the frame it is in.

namespace gm {

// Catches the quit signals while it lives, one guard at a time (a second is
// a gm::Error). A quit that is not over within `grace` of the signal (a
// frame held inside the driver, a shutdown that hangs) ends the process
// there, with status 128 + the signal's number, and so does a second
// signal at once: the system then frees what the process held, its window
// with its display connection and the sound device. The owner keeps the
// guard until it has shut the engine down; the destructor puts back the
// handlers it found.
class QuitSignalGuard {
public:
    explicit QuitSignalGuard(std::chrono::milliseconds grace = std::chrono::milliseconds(600));
    ~QuitSignalGuard();
    QuitSignalGuard(const QuitSignalGuard&) = delete;
    QuitSignalGuard& operator=(const QuitSignalGuard&) = delete;

private:
    void watch_();

    std::chrono::milliseconds grace_;
    std::thread watcher_;
};

namespace detail {

// True once a quit signal came while a guard lived.
bool quit_signal_received();

} // namespace detail

} // namespace gm
