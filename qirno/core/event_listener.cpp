#include "qirno/core/event_listener.hpp"

#include "qirno/core/exception.hpp"

#include <cmath>
#include <functional>
#include <string>

namespace {

// Ranks of key kinds, so that every pair of keys is ordered (NaN included)
// and keys of different kinds never meet.
enum class KeyRank { Number, NaN, String, Undefined, Pointer, Identity };

KeyRank rank_of(const gm::Value& v) {
    if (v.is_numeric())
        return std::isnan(v.as_real()) ? KeyRank::NaN : KeyRank::Number;
    if (v.is_string())
        return KeyRank::String;
    if (v.is_undefined())
        return KeyRank::Undefined;
    if (v.is_ptr())
        return KeyRank::Pointer;
    return KeyRank::Identity;
}

// What a shared value is, for keys compared by identity: its kind, then its
// address.
std::pair<int, const void*> identity_of(const gm::Value& v) {
    switch (v.kind()) {
    case gm::Value::Kind::Array: return {0, v.as_array().get()};
    case gm::Value::Kind::Struct: return {1, v.as_struct().get()};
    case gm::Value::Kind::Object: return {2, v.as_object_ref().pointer.get()};
    case gm::Value::Kind::Function: return {3, v.as_function().get()};
    default: return {4, nullptr};
    }
}

} // namespace

const QIRNO_Interface QIRNO_IEventListener::Interface{"QIRNO_IEventListener", &QIRNO_IEventListener::init_};

bool QIRNO_IEventListener::KeyLess::operator()(const gm::Value& a, const gm::Value& b) const {
    const KeyRank ra = rank_of(a);
    const KeyRank rb = rank_of(b);
    if (ra != rb)
        return ra < rb;
    switch (ra) {
    case KeyRank::Number: return a.as_real() < b.as_real();
    case KeyRank::String: return a.as_string() < b.as_string();
    case KeyRank::Pointer: return std::less<const void*>{}(a.as_ptr().address, b.as_ptr().address);
    case KeyRank::Identity: {
        const auto ia = identity_of(a);
        const auto ib = identity_of(b);
        if (ia.first != ib.first)
            return ia.first < ib.first;
        return std::less<const void*>{}(ia.second, ib.second);
    }
    default: return false; // NaN and undefined: one key each
    }
}

void QIRNO_IEventListener::init_(QIRNO_Class& self) {
    auto* listener = dynamic_cast<QIRNO_IEventListener*>(&self);
    if (listener == nullptr) {
        throw QIRNO_Exception("QIRNO_IEventListener taken in by " + self.class_name() +
                              ", which does not derive from it!");
    }
    listener->listeners_.reset();
    // Releasing sets the map back to none, so a second destroy, or a use
    // after destroy, finds nothing to release.
    self.add_destroy_action([](QIRNO_Class& owner) { dynamic_cast<QIRNO_IEventListener&>(owner).listeners_.reset(); });
}

QIRNO_IEventListener& QIRNO_IEventListener::on_event(const gm::Value& event, Listener listener) {
    if (!listeners_)
        listeners_ = std::make_shared<ListenerMap>();
    auto& list = (*listeners_)[event];
    if (!list)
        list = std::make_shared<ListenerList>();
    list->push_back(std::make_shared<const Listener>(std::move(listener)));
    return *this;
}

QIRNO_IEventListener& QIRNO_IEventListener::on_event(Listener listener) {
    return on_event(gm::Value(AllEventsKey), std::move(listener));
}

QIRNO_IEventListener& QIRNO_IEventListener::off_event() {
    listeners_.reset();
    return *this;
}

QIRNO_IEventListener& QIRNO_IEventListener::off_event(const gm::Value& event) {
    if (listeners_)
        listeners_->erase(event);
    return *this;
}

QIRNO_IEventListener& QIRNO_IEventListener::trigger_event(const gm::Value& event, const gm::Value& data) {
    call_pass_(event, event, data);
    // re-read: a listener of the first pass may have removed every listener
    call_pass_(gm::Value(AllEventsKey), event, data);
    return *this;
}

void QIRNO_IEventListener::call_pass_(const gm::Value& key, const gm::Value& event, const gm::Value& data) {
    if (!listeners_)
        return;
    const auto found = listeners_->find(key);
    if (found == listeners_->end() || !found->second)
        return;
    // Hold the list and each listener while they run: a listener may remove
    // its own list or append to it (which may move the elements).
    const std::shared_ptr<ListenerList> list = found->second;
    const std::size_t count = list->size();
    for (std::size_t i = 0; i < count; ++i) {
        const std::shared_ptr<const Listener> listener = (*list)[i];
        if (*listener)
            (*listener)(data, event);
    }
}
