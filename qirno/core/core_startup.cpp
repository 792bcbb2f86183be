#include "qirno/core/core_startup.hpp"

#include "qirno/core/core_state.hpp"
#include "qirno/core/state_slot.hpp"

namespace qirno::detail {

namespace {

// Takes one pending request out of the map, so that its callback may start
// new loads or throw without leaving it behind.
template <class Request>
Request take_first(std::unordered_map<std::int64_t, Request>& requests) {
    const auto first = requests.begin();
    Request request = std::move(first->second);
    requests.erase(first);
    return request;
}

} // namespace

CoreState& core_state() {
    // the state alone: registrations belong to qirno_startup()
    auto& slot = core_state_slot();
    if (!slot)
        slot.emplace();
    return *slot;
}

void core_startup() { core_state(); }

std::exception_ptr core_cancel_pending_loads() {
    auto& slot = core_state_slot();
    if (!slot)
        return nullptr;
    const QIRNO_Exception error("Async load cancelled: the library was shut down by qirno_shutdown()!");
    std::exception_ptr failure;
    // a callback may start another load; that one is cancelled in turn
    while (!slot->qirnoAsyncCallback.empty() || !slot->qirnoSpriteCallback.empty()) {
        try {
            if (!slot->qirnoAsyncCallback.empty()) {
                const QirnoAsyncRequest request = take_first(slot->qirnoAsyncCallback);
                gm::buffer_delete(request.Buffer);
                if (request.Callback)
                    request.Callback(&error, gm::Buffer());
            } else {
                const QirnoSpriteRequest request = take_first(slot->qirnoSpriteCallback);
                if (request.Callback)
                    request.Callback(&error, gm::Sprite());
            }
        } catch (...) {
            if (!failure)
                failure = std::current_exception();
        }
    }
    return failure;
}

void core_shutdown() {
    auto& slot = core_state_slot();
    if (!slot)
        return;
    const std::exception_ptr failure = core_cancel_pending_loads();
    state_slot_reset(slot);
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace qirno::detail
