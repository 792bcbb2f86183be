#pragma once

// Loads that complete later: buffers through the engine's asynchronous
// loading, images through its sprite loading. Every outcome reaches the
// caller through a completion callback, on the main thread.

#include "qirno/core/callback.hpp"
#include "qirno/core/exception.hpp"

#include "engine/core/buffer.hpp"
#include "engine/core/ds.hpp"
#include "engine/core/sprite.hpp"

#include <cstdint>
#include <string>

namespace qirno::detail {

// A pending buffer load: the buffer the file is loading into (owned by the
// request until it completes) and who to tell. The pending requests of both
// kinds are kept in CoreState, keyed by request id.
struct QirnoAsyncRequest {
    gm::Buffer Buffer;
    QIRNO_Callback<gm::Buffer> Callback;
};

// A pending image load, keyed by the sprite index of its Async Image Loaded
// event. Nothing in the library records one (images load at once), but a
// game may.
struct QirnoSpriteRequest {
    QIRNO_Callback<gm::Sprite> Callback;
};

} // namespace qirno::detail

// Starts loading the whole file into a new growing buffer. The callback runs
// later, from qirno_async_save_load_update: on success with the buffer at
// position 0, which the receiver then owns and deletes; on failure with
// QIRNO_Exception("Async load failed!") and no buffer (it is already deleted).
// An empty callback counts as qirno_empty_callback.
void qirno_buffer_load_async(const std::string& file, QIRNO_Callback<gm::Buffer> callback);

// Completes the buffer request named by the event's "id". An id without a
// pending request (a save, or a load started elsewhere) is ignored. The
// request is forgotten before its callback runs, so a callback that throws
// leaves nothing stale; the exception passes on to the caller.
void qirno_async_save_load_update(gm::DsMap asyncLoad);

// Loads the image as a new sprite at once and calls the callback before
// returning: with the sprite, whose ownership passes to the receiver, or,
// when the image cannot be loaded, with a QIRNO_Exception naming the file
// and a none sprite.
void qirno_sprite_add_async(const std::string& file, QIRNO_Callback<gm::Sprite> callback);

// Completes the image request recorded under the event's "id" (a sprite
// index); an event without a recorded request is ignored. As with buffers,
// the request is forgotten before its callback runs.
void qirno_async_image_loaded_update(gm::DsMap asyncLoad);
