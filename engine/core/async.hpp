#pragma once

// The engine's asynchronous buffer loads and saves. A worker thread does the
// file work; results reach the game only when the main thread delivers them,
// never inside the call that started them. The engine buffer is touched on
// the main thread only: a load's bytes are written into it at delivery, a
// save's bytes are copied out of it at the start.

#include "engine/core/buffer.hpp"
#include "engine/core/ds.hpp"

#include <cstdint>
#include <functional>
#include <string>

namespace gm {

// Starts reading size bytes (-1: the whole file) from the start of the file
// at path; at delivery they are written into buffer from offset. A growing
// buffer too small for them is resized to fit them exactly; a fixed one
// fails the load. Returns the request id.
std::int64_t buffer_load_async(Buffer buffer, const std::string& path, std::int64_t offset, std::int64_t size);
// Starts writing size bytes of buffer from offset (-1: to the end) to path.
std::int64_t buffer_save_async(Buffer buffer, const std::string& path, std::int64_t offset, std::int64_t size);

// Delivers every completed request once, in completion order: for each, a
// new async_load map holding "id" (the request id, a real) and "status"
// (true, or false when the file could not be read or written, or the loaded
// bytes could not be stored because the buffer was deleted, is too small or
// would grow past buffer_size_max), passed to the handler and destroyed when it returns or throws.
// A throw stops the delivery; the requests not yet delivered stay queued.
void async_deliver(const std::function<void(DsMap asyncLoad)>& asyncSaveLoad);
// An image finished loading in the background: a loader posts it on the
// main thread, and the next async_deliver_images_loaded hands it to the game
// as an async_load map holding "id" (the sprite, a real) and "status".
void async_image_loaded_post(std::int64_t sprite, bool status);
// Delivers every posted image once, in posting order, as async_deliver does
// (a throw stops the delivery; the rest stay queued).
void async_deliver_images_loaded(const std::function<void(DsMap asyncLoad)>& imageLoaded);

// Blocks until every started request has completed (delivery still waits for
// async_deliver). For tests and shutdown; the game never calls it.
void async_wait_idle();

namespace detail {
// For engine_shutdown: drops the loads not yet done, writes every save still
// queued and joins the worker. No completion event is delivered any more; a
// save that failed and was not delivered is said on the debug output,
// naming its id and path.
void async_shutdown();
} // namespace detail

} // namespace gm
