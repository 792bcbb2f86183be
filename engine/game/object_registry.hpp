#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <typeindex>

#include "engine/game/object.hpp"

namespace gm {

// What object_get_parent answers for an object without a parent: a value
// object_exists rejects.
inline constexpr ObjectIndex object_no_parent = -100;

namespace detail {

// One registered object: its name, its parent and how to make an instance.
// `handles` has a bit per Event the class (or an ancestor class) overrides.
struct ObjectInfo {
    std::string name;
    ObjectIndex index = -1;
    ObjectIndex parent = object_no_parent;
    std::uint32_t handles = 0;
    std::function<std::unique_ptr<Object>()> make;
    bool handles_event(Event event) const { return handles & (1u << static_cast<unsigned>(event)); }
};

// Overridden somewhere between Object and T: name lookup of &T::on_x finds
// the most derived declaration, whose class is Object only when no class
// in the chain declares one.
template <class T>
std::uint32_t event_mask() {
    auto bit = [](bool overridden, Event event) { return overridden ? 1u << static_cast<unsigned>(event) : 0u; };
    using Plain = void (Object::*)();
    return bit(!std::is_same_v<decltype(&T::on_begin_step), Plain>, Event::begin_step) |
           bit(!std::is_same_v<decltype(&T::on_alarm), void (Object::*)(int)>, Event::alarm) |
           bit(!std::is_same_v<decltype(&T::on_global_left_pressed), Plain>, Event::global_left_pressed) |
           bit(!std::is_same_v<decltype(&T::on_global_left_released), Plain>, Event::global_left_released) |
           bit(!std::is_same_v<decltype(&T::on_global_right_pressed), Plain>, Event::global_right_pressed) |
           bit(!std::is_same_v<decltype(&T::on_global_right_released), Plain>, Event::global_right_released) |
           bit(!std::is_same_v<decltype(&T::on_step), Plain>, Event::step) |
           bit(!std::is_same_v<decltype(&T::on_end_step), Plain>, Event::end_step) |
           bit(!std::is_same_v<decltype(&T::on_draw_begin), Plain>, Event::draw_begin) |
           bit(!std::is_same_v<decltype(&T::on_draw), Plain>, Event::draw) |
           bit(!std::is_same_v<decltype(&T::on_draw_end), Plain>, Event::draw_end) |
           bit(!std::is_same_v<decltype(&T::on_draw_post), Plain>, Event::draw_post) |
           bit(!std::is_same_v<decltype(&T::on_draw_gui), Plain>, Event::draw_gui) |
           bit(!std::is_same_v<decltype(&T::on_async_save_load), void (Object::*)(DsMap)>, Event::async_save_load) |
           bit(!std::is_same_v<decltype(&T::on_async_image_loaded), void (Object::*)(DsMap)>,
               Event::async_image_loaded);
}

ObjectIndex object_register(std::type_index type, std::type_index parent_type, ObjectInfo info);
ObjectIndex object_index_of(std::type_index type, const char* what);
const ObjectInfo& object_info(ObjectIndex object);

} // namespace detail

// Registers class T as the object `name` whose parent object is class
// Parent (gm::Object for none), which must be registered first. Indices
// count from 0 in registration order, so a game that registers its objects
// in its data's order gets its asset indices. A second registration of T, a
// name in use or an unregistered parent is a gm::Error.
template <class T, class Parent = Object>
ObjectIndex object_add(const std::string& name) {
    static_assert(std::is_base_of_v<Object, T> && std::is_base_of_v<Parent, T> && !std::is_same_v<T, Parent>,
                  "an object derives from its parent's class");
    static_assert(std::is_default_constructible_v<T>, "the runtime makes instances with T()");
    detail::ObjectInfo info;
    info.name = name;
    info.handles = detail::event_mask<T>();
    info.make = [] { return std::unique_ptr<Object>(std::make_unique<T>()); };
    return detail::object_register(typeid(T), typeid(Parent), std::move(info));
}

// The object index of class T; a gm::Error when T was not registered.
template <class T>
ObjectIndex object_index() {
    return detail::object_index_of(typeid(T), typeid(T).name());
}

bool object_exists(ObjectIndex object);
// The object's name; a gm::Error for an index that names no object.
const std::string& object_get_name(ObjectIndex object);
// The parent's index, or object_no_parent; a gm::Error as above.
ObjectIndex object_get_parent(ObjectIndex object);
// True when `parent` is an ancestor of `object` (not the object itself).
bool object_is_ancestor(ObjectIndex object, ObjectIndex parent);
// The object or one of its descendants: what `with` and the instance
// queries over an object take in.
bool object_is_kind_of(ObjectIndex object, ObjectIndex ancestor);
// The index of the object named so, -1 when none is.
ObjectIndex object_get_index(const std::string& name);

} // namespace gm
