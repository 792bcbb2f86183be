#include "engine/core/async.hpp"

#include "engine/core/buffer_store.hpp"
#include "engine/core/file_io.hpp"
#include "engine/core/files.hpp"

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

namespace gm {

namespace {

// One file task. The worker reads path into bytes (a load) or writes bytes
// to path (a save); every other member is the main thread's.
struct Request {
    std::int64_t id = 0;
    bool save = false;
    std::string path; // resolved on the main thread
    std::int64_t size = -1;
    std::vector<std::uint8_t> bytes;
    Buffer buffer;
    std::int64_t offset = 0;
    bool ok = false;
};

// A single worker thread, started at the first request and joined at exit.
class Worker {
public:
    ~Worker() {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        wake_.notify_all();
        if (thread_.joinable()) {
            thread_.join();
        }
    }

    void start(Request request) {
        {
            std::lock_guard lock(mutex_);
            pending_.push_back(std::move(request));
            if (!thread_.joinable()) {
                thread_ = std::thread([this] { run(); });
            }
        }
        wake_.notify_all();
    }

    // The oldest completed request, if any.
    bool take_completed(Request& out) {
        std::lock_guard lock(mutex_);
        if (completed_.empty()) {
            return false;
        }
        out = std::move(completed_.front());
        completed_.pop_front();
        return true;
    }

    void wait_idle() {
        std::unique_lock lock(mutex_);
        idle_.wait(lock, [this] { return pending_.empty() && busy_ == 0; });
    }

private:
    void run() {
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return stop_ || !pending_.empty(); });
            if (stop_) {
                return;
            }
            Request request = std::move(pending_.front());
            pending_.pop_front();
            ++busy_;
            lock.unlock();
            if (request.save) {
                request.ok = detail::write_resolved_file(request.path, request.bytes.data(), request.bytes.size());
            } else {
                request.ok = detail::read_resolved_file(request.path, request.bytes, request.size);
            }
            lock.lock();
            completed_.push_back(std::move(request));
            --busy_;
            idle_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<Request> pending_;
    std::deque<Request> completed_;
    int busy_ = 0;
    bool stop_ = false;
    std::thread thread_;
};

Worker& worker() {
    static Worker instance;
    return instance;
}

std::int64_t nextRequestId = 1;

} // namespace

std::int64_t buffer_load_async(Buffer buffer, const std::string& path, std::int64_t offset, std::int64_t size) {
    Request request;
    request.id = nextRequestId++;
    request.path = detail::resolve_path(path);
    request.size = size < 0 ? -1 : size;
    request.buffer = buffer;
    request.offset = offset;
    std::int64_t id = request.id;
    worker().start(std::move(request));
    return id;
}

std::int64_t buffer_save_async(Buffer buffer, const std::string& path, std::int64_t offset, std::int64_t size) {
    std::span<std::uint8_t> bytes = buffer_get_bytes(buffer);
    auto total = static_cast<std::int64_t>(bytes.size());
    if (offset < 0 || offset > total || (size >= 0 && size > total - offset)) {
        throw Error("buffer_save_async: run of " + std::to_string(size) + " bytes at " + std::to_string(offset) +
                    " lies outside buffer " + std::to_string(buffer.id) + " (size " + std::to_string(total) + ")");
    }
    std::int64_t n = size < 0 ? total - offset : size;
    Request request;
    request.id = nextRequestId++;
    request.save = true;
    request.path = detail::resolve_path(path);
    request.bytes.assign(bytes.begin() + offset, bytes.begin() + offset + n);
    request.buffer = buffer;
    std::int64_t id = request.id;
    worker().start(std::move(request));
    return id;
}

void async_deliver(const std::function<void(DsMap asyncLoad)>& asyncSaveLoad) {
    Request done;
    while (worker().take_completed(done)) {
        bool status = done.ok;
        if (status && !done.save) {
            status = detail::buffer_store(done.buffer, done.offset, done.bytes);
        }
        DsMap asyncLoad = ds_map_create();
        // the map goes when the handler returns or throws
        std::unique_ptr<DsMap, void (*)(DsMap*)> guard(&asyncLoad, [](DsMap* map) { ds_map_destroy(*map); });
        ds_map_set(asyncLoad, "id", Value(static_cast<double>(done.id)));
        ds_map_set(asyncLoad, "status", Value(status));
        asyncSaveLoad(asyncLoad);
    }
}

void async_wait_idle() { worker().wait_idle(); }

} // namespace gm
