#include "support/guarded_fifo.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace qirno_test {

GuardedFifo::GuardedFifo(std::string path) : path_(std::move(path)) {
    if (::mkfifo(path_.c_str(), 0600) != 0)
        throw std::runtime_error("cannot make the FIFO " + path_ + ": " + std::strerror(errno));
}

GuardedFifo::~GuardedFifo() { ::unlink(path_.c_str()); }

bool GuardedFifo::reads_without_waiting(const std::function<void()>& call) const {
    std::mutex mutex;
    std::condition_variable returned;
    bool done = false;
    std::atomic<bool> freed{false};
    // a reader that has the FIFO open, or waits in its open, lets a writer
    // open it without waiting; one that does not makes that open fail, so
    // only a reader still there after the grace is ever freed
    std::thread guard([&] {
        std::unique_lock lock(mutex);
        if (returned.wait_for(lock, std::chrono::seconds(5), [&] { return done; }))
            return;
        while (!done) {
            const int fd = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) {
                ::close(fd);
                freed = true;
            }
            returned.wait_for(lock, std::chrono::milliseconds(20), [&] { return done; });
        }
    });
    const auto finish = [&] {
        {
            std::lock_guard lock(mutex);
            done = true;
        }
        returned.notify_all();
        guard.join();
    };
    try {
        call();
    } catch (...) {
        finish();
        throw;
    }
    finish();
    return !freed;
}

} // namespace qirno_test
