/*
 * Runs queued file requests one at a time on a single thread. A request moves from pending_ to the
 * worker, which reads or writes with the mutex released, and then to completed_, where the caller
 * takes it back. The mutex guards both queues, busy_ and stop_. The thread starts with the first
 * request, and finish() joins it after the remaining saves are written.
 */
#include "engine/core/async_worker.hpp"

#include "engine/core/buffer.hpp"
#include "engine/core/file_io.hpp"

#include <filesystem>

namespace gm::detail {

namespace {

bool file_passes_buffer_limit(const std::string& path) {
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    return !error && size > static_cast<std::uintmax_t>(buffer_size_max);
}

} // namespace

AsyncWorker::~AsyncWorker() { finish(); }

std::vector<AsyncRequest> AsyncWorker::finish() {
    {
        std::lock_guard lock(mutex_);
        std::erase_if(pending_, [](const AsyncRequest& request) { return !request.save; });
        // Set under the mutex, so the worker cannot miss it between testing its wait condition and
        // going to sleep.
        stop_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) {
        thread_.join();
    }
    stop_ = false; // a request started after this starts the thread again
    std::vector<AsyncRequest> failed;
    for (AsyncRequest& request : completed_) {
        if (request.save && !request.ok) {
            request.bytes = {};
            failed.push_back(std::move(request));
        }
    }
    completed_.clear();
    return failed;
}

void AsyncWorker::start(AsyncRequest request) {
    {
        std::lock_guard lock(mutex_);
        pending_.push_back(std::move(request));
        if (!thread_.joinable()) {
            thread_ = std::thread([this] { run(); });
        }
    }
    wake_.notify_all();
}

bool AsyncWorker::take_completed(AsyncRequest& out) {
    std::lock_guard lock(mutex_);
    if (completed_.empty()) {
        return false;
    }
    out = std::move(completed_.front());
    completed_.pop_front();
    return true;
}

void AsyncWorker::wait_idle() {
    std::unique_lock lock(mutex_);
    // A request being worked on is in neither queue, so an empty pending_ alone does not mean
    // idle; busy_ covers that gap.
    idle_.wait(lock, [this] { return pending_.empty() && busy_ == 0; });
}

void AsyncWorker::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stop_ || !pending_.empty(); });
        // a stop leaves only saves queued, and they are written first
        if (pending_.empty()) {
            return;
        }
        AsyncRequest request = std::move(pending_.front());
        pending_.pop_front();
        ++busy_;
        lock.unlock();
        // touches no engine state: the path was resolved when the request was made
        if (request.save) {
            request.ok = write_resolved_file(request.path, request.bytes.data(), request.bytes.size());
        } else if (request.size > buffer_size_max && file_passes_buffer_limit(request.path)) {
            request.ok = false; // refused before a byte of it is read
        } else {
            request.ok = read_resolved_file(request.path, request.bytes, request.size);
        }
        lock.lock();
        // Queued before busy_ drops and under the same lock, so whoever wait_idle() releases finds
        // the request in completed_.
        completed_.push_back(std::move(request));
        --busy_;
        idle_.notify_all();
    }
}

} // namespace gm::detail
