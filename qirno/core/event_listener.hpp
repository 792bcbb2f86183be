#pragma once

// Named events on library objects: other code registers listeners for an
// event, or for every event, and the object raises events with data.

#include "qirno/core/class.hpp"

#include "engine/core/value.hpp"

#include <functional>
#include <map>
#include <memory>
#include <vector>

// The interface. A class takes it in by deriving from it (or, to keep its
// own type when calls chain, from QIRNO_IEventListenerOf<Class>) and calling
// implement(QIRNO_IEventListener::Interface) in its constructor, which adds
// the destroy action that releases the listeners.
//
// Event keys are engine values compared as an engine map compares them:
// numbers by their exact value (the real 1, the int64 1 and true are one
// key), strings by text, arrays, structs, objects and functions by identity;
// the real 1 and the string "1" are different keys.
class QIRNO_IEventListener {
public:
    // Called as listener(data, event). The listener's own object, if it has
    // one, is its capture.
    using Listener = std::function<void(const gm::Value& data, const gm::Value& event)>;

    // The key under which listeners of every event are kept.
    static constexpr const char* AllEventsKey = "__qirno_ev_all";

    // The runtime record for implement() and implements().
    static const QIRNO_Interface Interface;

    QIRNO_IEventListener() = default;
    // A copy would share the original's listeners: an object with listeners
    // has identity and is duplicated only by its class's copy() or clone().
    QIRNO_IEventListener(const QIRNO_IEventListener&) = delete;
    QIRNO_IEventListener& operator=(const QIRNO_IEventListener&) = delete;
    virtual ~QIRNO_IEventListener() = default;

    // Registers the listener for the event; the same listener may be
    // registered more than once and then runs once per registration.
    QIRNO_IEventListener& on_event(const gm::Value& event, Listener listener);
    // Registers the listener for every event.
    QIRNO_IEventListener& on_event(Listener listener);
    // Removes every listener of every event, as if none had been registered.
    QIRNO_IEventListener& off_event();
    // Removes every listener of the event; the others stay.
    QIRNO_IEventListener& off_event(const gm::Value& event);
    // Calls the event's listeners, then those of every event, each pass in
    // the order of registration and each as listener(data, event). A pass
    // calls exactly the listeners its list held when it began: one registered
    // during the pass waits for the next trigger, and one removed during it
    // (by off_event, of this event or of all) still runs in it. After an
    // off_event() during the first pass the every-event pass is skipped. A
    // listener that throws ends the trigger.
    QIRNO_IEventListener& trigger_event(const gm::Value& event, const gm::Value& data = gm::undefined);

    // True while at least one listener is registered (for any key).
    bool has_listeners() const { return listeners_ != nullptr; }

private:
    struct KeyLess {
        bool operator()(const gm::Value& a, const gm::Value& b) const;
    };
    using ListenerList = std::vector<std::shared_ptr<const Listener>>;
    using ListenerMap = std::map<gm::Value, std::shared_ptr<ListenerList>, KeyLess>;

    static void init_(QIRNO_Class& self);
    void call_pass_(const gm::Value& key, const gm::Value& event, const gm::Value& data);

    // None until the first listener is registered, and again after
    // off_event() or destroy().
    std::shared_ptr<ListenerMap> listeners_;
};

// The interface for a class `Self` that wants chained calls to keep its
// type: player.on_event("end", f).play(...).
template <class Self>
class QIRNO_IEventListenerOf : public QIRNO_IEventListener {
public:
    Self& on_event(const gm::Value& event, Listener listener) {
        QIRNO_IEventListener::on_event(event, std::move(listener));
        return self_();
    }
    Self& on_event(Listener listener) {
        QIRNO_IEventListener::on_event(std::move(listener));
        return self_();
    }
    Self& off_event() {
        QIRNO_IEventListener::off_event();
        return self_();
    }
    Self& off_event(const gm::Value& event) {
        QIRNO_IEventListener::off_event(event);
        return self_();
    }
    Self& trigger_event(const gm::Value& event, const gm::Value& data = gm::undefined) {
        QIRNO_IEventListener::trigger_event(event, data);
        return self_();
    }

private:
    Self& self_() { return static_cast<Self&>(*this); }
};
