#include "qirno/core/async.hpp"

#include "qirno/core/core_state.hpp"

#include "engine/core/async.hpp"

#include <optional>
#include <unordered_map>

namespace {

// The event's "id" as a request id; none when it is not a number.
std::optional<std::int64_t> event_id(gm::DsMap asyncLoad) {
    const gm::Value id = gm::ds_map_find_value(asyncLoad, "id");
    if (!id.is_numeric())
        return std::nullopt;
    return static_cast<std::int64_t>(id.as_real());
}

// The engine's `status == false`, tolerant as every comparison of reals.
bool event_failed(gm::DsMap asyncLoad) { return gm::ds_map_find_value(asyncLoad, "status") == gm::Value(false); }

// The request the event answers, taken out of `requests` before anyone hears
// of it (its callback may throw, or start new loads); none when the event
// answers no request of the library.
template <class Request>
std::optional<Request> take_answered(std::unordered_map<std::int64_t, Request>& requests, gm::DsMap asyncLoad) {
    const auto id = event_id(asyncLoad);
    if (!id)
        return std::nullopt;
    const auto found = requests.find(*id);
    if (found == requests.end())
        return std::nullopt;
    Request request = std::move(found->second);
    requests.erase(found);
    return request;
}

template <class Result>
void notify(const QIRNO_Callback<Result>& callback, const QIRNO_Exception* error, const Result& result) {
    if (callback)
        callback(error, result);
}

} // namespace

void qirno_buffer_load_async(const std::string& file, QIRNO_Callback<gm::Buffer> callback) {
    gm::UniqueBuffer buffer(gm::buffer_create(1, gm::buffer_grow, 1));
    const std::int64_t id = gm::buffer_load_async(buffer.get(), file, 0, -1);
    qirno::detail::core_state().qirnoAsyncCallback[id] = {buffer.get(), std::move(callback)};
    // recorded: the request owns the buffer from here on
    buffer.release();
}

void qirno_async_save_load_update(gm::DsMap asyncLoad) {
    const auto request = take_answered(qirno::detail::core_state().qirnoAsyncCallback, asyncLoad);
    if (!request)
        return;
    if (event_failed(asyncLoad)) {
        gm::buffer_delete(request->Buffer);
        const QIRNO_Exception error("Async load failed!");
        notify(request->Callback, &error, gm::Buffer());
        return;
    }
    gm::buffer_seek(request->Buffer, gm::buffer_seek_start, 0);
    notify(request->Callback, nullptr, request->Buffer);
}

void qirno_sprite_add_async(const std::string& file, QIRNO_Callback<gm::Sprite> callback) {
    const gm::Sprite sprite = gm::sprite_add(file, 0, false, false, 0, 0);
    if (sprite.is_none()) {
        const QIRNO_Exception error("Could not load image \"" + file + "\"!");
        notify(callback, &error, gm::Sprite());
        return;
    }
    notify(callback, nullptr, sprite);
}

void qirno_async_image_loaded_update(gm::DsMap asyncLoad) {
    const auto id = event_id(asyncLoad);
    const auto request = take_answered(qirno::detail::core_state().qirnoSpriteCallback, asyncLoad);
    if (!request)
        return;
    if (event_failed(asyncLoad)) {
        const QIRNO_Exception error("Async load failed!");
        notify(request->Callback, &error, gm::Sprite());
        return;
    }
    notify(request->Callback, nullptr, gm::Sprite(*id));
}
