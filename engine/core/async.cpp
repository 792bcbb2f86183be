/*
 * Starts buffer loads and saves on the async queue of the core state and hands their outcomes to a
 * handler as async_load maps. A save copies its bytes when it is started, and a load reaches its
 * buffer only inside async_deliver, so a program sees loaded data arrive at that call and nowhere
 * else. Notices of loaded images go through a plain list of their own with its own delivery call.
 * Handlers run only within these two delivery functions.
 */
#include "engine/core/async.hpp"

#include "engine/core/buffer_store.hpp"
#include "engine/core/core_state.hpp"
#include "engine/core/debug.hpp"
#include "engine/core/files.hpp"

#include <memory>

namespace gm {

namespace {

detail::CoreState& state() { return detail::core_state(); }

// One async_load map for the handler, destroyed when it returns or throws.
void deliver_one(std::int64_t id, bool status, const std::function<void(DsMap asyncLoad)>& handler) {
    DsMap asyncLoad = ds_map_create();
    // The guard owns no memory; it borrows the local handle so that the map is destroyed on every
    // way out. A handler must copy what it wants to keep.
    std::unique_ptr<DsMap, void (*)(DsMap*)> guard(&asyncLoad, [](DsMap* map) { ds_map_destroy(*map); });
    ds_map_set(asyncLoad, "id", Value(static_cast<double>(id)));
    ds_map_set(asyncLoad, "status", Value(status));
    handler(asyncLoad);
}

} // namespace

// A negative size asks for the whole file. The offset is not judged here: it goes to buffer_store
// on delivery, and a false result there becomes the status.
std::int64_t buffer_load_async(Buffer buffer, const std::string& path, std::int64_t offset, std::int64_t size) {
    detail::AsyncRequest request;
    request.id = state().next_async_request++;
    request.path = detail::resolve_path(path);
    // a file larger than any buffer is read no further than it takes to tell
    request.size = size < 0 || size > buffer_size_max ? buffer_size_max + 1 : size;
    request.buffer = buffer;
    request.offset = offset;
    // Taken now, because the request is moved away on the next line.
    std::int64_t id = request.id;
    state().async.start(std::move(request));
    return id;
}

std::int64_t buffer_save_async(Buffer buffer, const std::string& path, std::int64_t offset, std::int64_t size) {
    std::span<std::uint8_t> bytes = buffer_get_bytes(buffer);
    auto total = static_cast<std::int64_t>(bytes.size());
    // Once offset is known to lie within 0 to total, the subtraction cannot overflow. In a buffer
    // of 10 bytes, offset 4 allows a size of 6 but not 7, and offset 10 with a negative size saves
    // nothing.
    if (offset < 0 || offset > total || (size >= 0 && size > total - offset)) {
        throw Error("buffer_save_async: run of " + std::to_string(size) + " bytes at " + std::to_string(offset) +
                    " lies outside buffer " + std::to_string(buffer.id) + " (size " + std::to_string(total) + ")");
    }
    std::int64_t n = size < 0 ? total - offset : size;
    detail::AsyncRequest request;
    request.id = state().next_async_request++;
    request.save = true;
    request.path = detail::resolve_path(path);
    // A copy, so the buffer may be changed or destroyed while the save is pending.
    request.bytes.assign(bytes.begin() + offset, bytes.begin() + offset + n);
    request.buffer = buffer;
    std::int64_t id = request.id;
    state().async.start(std::move(request));
    return id;
}

void async_deliver(const std::function<void(DsMap asyncLoad)>& asyncSaveLoad) {
    detail::AsyncRequest done;
    // Requests are taken one at a time, so when a handler throws, those not yet taken wait for the
    // next call.
    while (state().async.take_completed(done)) {
        bool status = done.ok;
        // A failed load leaves its buffer alone, and a save has nothing to store.
        if (status && !done.save) {
            status = detail::buffer_store(done.buffer, done.offset, done.bytes);
        }
        deliver_one(done.id, status, asyncSaveLoad);
    }
}

void async_image_loaded_post(std::int64_t sprite, bool status) { state().images_loaded.emplace_back(sprite, status); }

void async_deliver_images_loaded(const std::function<void(DsMap asyncLoad)>& imageLoaded) {
    auto& posted = state().images_loaded;
    // a handler may post again; those wait for the next delivery
    const std::vector<std::pair<std::int64_t, bool>> batch = std::move(posted);
    // A moved-from vector is valid but not promised to be empty.
    posted.clear();
    for (std::size_t i = 0; i < batch.size(); ++i) {
        try {
            deliver_one(batch[i].first, batch[i].second, imageLoaded);
        } catch (...) {
            // The notice whose handler threw counts as delivered. With A, B and C, if B posts D
            // and then throws, the list becomes C, D.
            posted.insert(posted.begin(), batch.begin() + static_cast<std::ptrdiff_t>(i) + 1, batch.end());
            throw;
        }
    }
}

void async_wait_idle() {
    // Asks for a core state only if there is one, rather than making one just to wait on it.
    if (detail::CoreState* core = detail::existing_core_state()) {
        core->async.wait_idle();
    }
}

void detail::async_shutdown() {
    CoreState* core = existing_core_state();
    if (core == nullptr) {
        return;
    }
    // No handler is at hand during shutdown, so the saves that finish gives back are reported as
    // debug messages.
    for (const AsyncRequest& save : core->async.finish()) {
        show_debug_message("buffer_save_async: request " + std::to_string(save.id) + " could not write " + save.path);
    }
}

} // namespace gm
