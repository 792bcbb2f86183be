#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <type_traits>

#include "engine/core/value.hpp"
#include "engine/game/object.hpp"
#include "engine/game/object_registry.hpp"

namespace gm {

// Makes an instance of `object` at (x, y) on the current room's layer
// `layer` and runs its Create before returning; the members of `vars` (a
// struct, or undefined) are set as its variables first, so Create reads
// them. Returns the new id. An instance made during an event phase gets
// that phase's later events from the next phase on. A layer the room does
// not have or an object that does not exist is a gm::Error.
InstanceId instance_create_layer(double x, double y, const std::string& layer, ObjectIndex object,
                                 const Value& vars = undefined);
// As above, on no layer, at the given depth.
InstanceId instance_create_depth(double x, double y, double depth, ObjectIndex object, const Value& vars = undefined);

// Destroys an instance: runs its Destroy, then its Clean Up, before
// returning. It then no longer exists and gets no more events; the code
// after the call in the running event still runs. An object index (or
// `all`) destroys each of its instances and its descendants' in instance
// order. An id that names no instance, or one being destroyed already, is
// ignored. Without an
// argument it destroys the instance whose event runs (a gm::Error outside
// an event).
void instance_destroy(InstanceId id);
void instance_destroy();

// `what` is an instance id, an object index (its instances and its
// descendants'), or `all`.
bool instance_exists(InstanceId what);
std::int64_t instance_number(ObjectIndex object);

// The live instance with that id, else null. Valid until the frame ends.
Object* instance_find(InstanceId id);
template <class T>
T* instance_find(InstanceId id) {
    return dynamic_cast<T*>(instance_find(id));
}

// The instance of `object` (or of a descendant) nearest to (x, y), the
// first in instance order on a tie; noone when there is none.
InstanceId instance_nearest(double x, double y, ObjectIndex object);

// The engine's self and other: the instance whose event or with-body runs,
// and inside a with-body the instance that ran the with. Null outside.
Object* self();
Object* other();

namespace detail {
// Calls body on every live instance of `what` (an id, an object and its
// descendants, or all) in instance order, with self and other set as the
// engine's with statement does; stops when body returns false. Instances
// made in the body are not visited; ones destroyed in it are skipped.
void with_each(InstanceId what, const std::function<bool(Object&)>& body);
} // namespace detail

// with (what) { ... }: the body takes the instance (as T& for the typed
// form, whose `what` is T's object) and returns void, or bool where false
// is the engine's break.
template <class F>
void with(InstanceId what, F&& body) {
    detail::with_each(what, [&](Object& inst) {
        if constexpr (std::is_same_v<std::invoke_result_t<F&, Object&>, bool>) {
            return body(inst);
        } else {
            body(inst);
            return true;
        }
    });
}
template <class T, class F>
void with(F&& body) {
    detail::with_each(object_index<T>(), [&](Object& inst) {
        T& typed = static_cast<T&>(inst);
        if constexpr (std::is_same_v<std::invoke_result_t<F&, T&>, bool>) {
            return body(typed);
        } else {
            body(typed);
            return true;
        }
    });
}

// The first live instance of T's object or a descendant, in instance order
// (the engine's Obj.member reads it); null when none exists.
template <class T>
T* first() {
    T* found = nullptr;
    detail::with_each(object_index<T>(), [&](Object& inst) {
        found = static_cast<T*>(&inst);
        return false;
    });
    return found;
}

// Variables by name of an instance, or of the first instance of an object.
// A target that names no live instance is a gm::Error; a missing variable
// reads as undefined.
Value variable_instance_get(InstanceId what, const std::string& name);
void variable_instance_set(InstanceId what, const std::string& name, const Value& value);
bool variable_instance_exists(InstanceId what, const std::string& name);

} // namespace gm
