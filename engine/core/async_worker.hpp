#pragma once

// The thread behind the engine's asynchronous buffer loads and saves. It
// does only file work on requests handed to it; the main thread makes the
// requests and takes them back when they are done.

#include "engine/core/buffer.hpp"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace gm::detail {

// One file task. The worker reads path into bytes (a load) or writes bytes
// to path (a save) and sets ok; every other member is the main thread's.
struct AsyncRequest {
    std::int64_t id = 0;
    bool save = false;
    std::string path; // resolved on the main thread
    std::int64_t size = -1;
    std::vector<std::uint8_t> bytes;
    Buffer buffer;
    std::int64_t offset = 0;
    bool ok = false;
};

// A single worker thread, started at the first request. A save asked for
// is always written: finishing (or destroying) the worker drops the loads
// not yet started, runs every save still queued, and joins the thread; the
// completed requests are never taken back then.
class AsyncWorker {
public:
    AsyncWorker() = default;
    AsyncWorker(const AsyncWorker&) = delete;
    AsyncWorker& operator=(const AsyncWorker&) = delete;
    ~AsyncWorker();

    void start(AsyncRequest request);
    // Moves the oldest completed request into out; false when none is done.
    bool take_completed(AsyncRequest& out);
    // Blocks until no request is waiting or running.
    void wait_idle();
    // Drops the loads not yet started, writes every save still queued and
    // joins the thread. Gives the saves that failed and were not taken back,
    // oldest first, without their bytes. Harmless when nothing was started.
    std::vector<AsyncRequest> finish();
    // Whether the thread was started (and not yet joined).
    bool running() const { return thread_.joinable(); }

private:
    void run();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<AsyncRequest> pending_;
    std::deque<AsyncRequest> completed_;
    int busy_ = 0;
    bool stop_ = false;
    std::thread thread_;
};

} // namespace gm::detail
