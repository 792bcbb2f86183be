/*
 * Keeps the registered objects in the game state, as a list whose positions are the object indices
 * and a map from C++ class to index. Registration fills both together; the queries then go by
 * class, index or name, and ancestry is found by following parent indices through the list.
 */
#include "engine/game/object_registry.hpp"

#include <string>

#include "engine/core/error.hpp"
#include "engine/game/game_state.hpp"

namespace gm {
namespace detail {

ObjectIndex object_register(std::type_index type, std::type_index parent_type, ObjectInfo info) {
    auto& state = game_state();
    // Every check comes before the first change, so a refused registration leaves the list and map
    // as they were.
    if (state.object_of_type.count(type))
        throw Error("object_add: the class of \"" + info.name + "\" is registered already");
    if (object_get_index(info.name) >= 0)
        throw Error("object_add: an object named \"" + info.name + "\" exists already");
    // With Object itself as the parent class, `info.parent` keeps its default, object_no_parent.
    if (parent_type != std::type_index(typeid(Object))) {
        auto parent = state.object_of_type.find(parent_type);
        if (parent == state.object_of_type.end())
            throw Error("object_add: the parent of \"" + info.name + "\" is not registered");
        info.parent = parent->second;
    }
    // The size before the append is the new position: with three objects registered, the next gets
    // 3.
    info.index = static_cast<ObjectIndex>(state.objects.size());
    state.object_of_type.emplace(type, info.index);
    state.objects.push_back(std::move(info));
    return state.objects.back().index;
}

ObjectIndex object_index_of(std::type_index type, const char* what) {
    auto& state = game_state();
    auto found = state.object_of_type.find(type);
    // `what` serves only the error message; the lookup goes by `type`.
    if (found == state.object_of_type.end())
        throw Error(std::string("object_index: the class ") + what + " is not a registered object");
    return found->second;
}

const ObjectInfo& object_info(ObjectIndex object) {
    auto& state = game_state();
    if (object < 0 || object >= static_cast<ObjectIndex>(state.objects.size()))
        throw Error("object " + std::to_string(object) + " does not exist");
    return state.objects[static_cast<std::size_t>(object)];
}

} // namespace detail

bool object_exists(ObjectIndex object) {
    return object >= 0 && object < static_cast<ObjectIndex>(detail::game_state().objects.size());
}

const std::string& object_get_name(ObjectIndex object) { return detail::object_info(object).name; }

ObjectIndex object_get_parent(ObjectIndex object) { return detail::object_info(object).parent; }

bool object_is_ancestor(ObjectIndex object, ObjectIndex parent) {
    // Unknown indices answer false here, where object_get_parent would throw.
    if (!object_exists(object) || !object_exists(parent))
        return false;
    // Starts at the parent, so an object is not its own ancestor. A parent is registered before
    // its children and has a lower index, so the walk ends. With 2 under 1 under 0, asking for 0
    // from 2 visits 1, then 0.
    for (ObjectIndex up = object_get_parent(object); up != object_no_parent; up = object_get_parent(up)) {
        if (up == parent)
            return true;
    }
    return false;
}

bool object_is_kind_of(ObjectIndex object, ObjectIndex ancestor) {
    return object == ancestor || object_is_ancestor(object, ancestor);
}

ObjectIndex object_get_index(const std::string& name) {
    // A linear search; object_register refuses duplicate names, so the first match is the only
    // one.
    for (const auto& info : detail::game_state().objects) {
        if (info.name == name)
            return info.index;
    }
    return -1;
}

} // namespace gm
