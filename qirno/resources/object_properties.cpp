/*
 * Keeps the property descriptors declared for each object in the shared resources state, by object
 * index and then by name. The typed adders all go through add_typed into
 * qirno_object_add_property, which stores a descriptor for that one object only. Inheritance is
 * worked out at query time: the map query walks from the object up through its parents, and the
 * array query is built on it.
 */
#include "qirno/resources/object_properties.hpp"

#include "qirno/resources/resources_state.hpp"

#include "engine/game/object_registry.hpp"

#include <utility>

QIRNO_Property::QIRNO_Property(std::string name, QIRNO_EPropertyType type) : Name(std::move(name)), Type(type) {
    inherit_(ClassRecord_);
}

void qirno_object_add_property(gm::ObjectIndex object, QIRNO_PropertyRef property) {
    // Creates the object's entry on its first property; the index is not checked against the
    // existing objects.
    auto& own = qirno::detail::resources_state().qirnoObjectProperties[object];
    // Copied out first, so the key does not depend on the pointer that is moved from below.
    const std::string name = property->Name;
    // Declaring a name again on the same object replaces the earlier descriptor, also when the
    // type differs.
    own[name] = std::move(property);
}

namespace {

// The returned descriptor is the stored one, not a copy, so a change made through it shows in
// later queries.
QIRNO_PropertyRef add_typed(gm::ObjectIndex object, const std::string& name, QIRNO_EPropertyType type) {
    auto property = std::make_shared<QIRNO_Property>(name, type);
    qirno_object_add_property(object, property);
    return property;
}

} // namespace

// clang-format off
QIRNO_PropertyRef qirno_object_add_bool(gm::ObjectIndex o, const std::string& n) { return add_typed(o, n, QIRNO_EPropertyType::Bool); }
QIRNO_PropertyRef qirno_object_add_color(gm::ObjectIndex o, const std::string& n) { return add_typed(o, n, QIRNO_EPropertyType::Color); }
QIRNO_PropertyRef qirno_object_add_gmfont(gm::ObjectIndex o, const std::string& n) { return add_typed(o, n, QIRNO_EPropertyType::GMFont); }
QIRNO_PropertyRef qirno_object_add_gmobject(gm::ObjectIndex o, const std::string& n) { return add_typed(o, n, QIRNO_EPropertyType::GMObject); }
QIRNO_PropertyRef qirno_object_add_gmpath(gm::ObjectIndex o, const std::string& n) { return add_typed(o, n, QIRNO_EPropertyType::GMPath); }
QIRNO_PropertyRef qirno_object_add_gmroom(gm::ObjectIndex o, const std::string& n) { return add_typed(o, n, QIRNO_EPropertyType::GMRoom); }
QIRNO_PropertyRef qirno_object_add_gmscript(gm::ObjectIndex o, const std::string& n) { return add_typed(o, n, QIRNO_EPropertyType::GMScript); }
QIRNO_PropertyRef qirno_object_add_gmshader(gm::ObjectIndex o, const std::string& n) { return add_typed(o, n, QIRNO_EPropertyType::GMShader); }
QIRNO_PropertyRef qirno_object_add_gmsound(gm::ObjectIndex o, const std::string& n) { return add_typed(o, n, QIRNO_EPropertyType::GMSound); }
QIRNO_PropertyRef qirno_object_add_gmsprite(gm::ObjectIndex o, const std::string& n) { return add_typed(o, n, QIRNO_EPropertyType::GMSprite); }
QIRNO_PropertyRef qirno_object_add_gmtileset(gm::ObjectIndex o, const std::string& n) { return add_typed(o, n, QIRNO_EPropertyType::GMTileSet); }
QIRNO_PropertyRef qirno_object_add_gmtimeline(gm::ObjectIndex o, const std::string& n) { return add_typed(o, n, QIRNO_EPropertyType::GMTimeline); }
// A save accepts only an array of exactly 16 reals for this type; add_real_array is the one for
// other lengths.
QIRNO_PropertyRef qirno_object_add_matrix(gm::ObjectIndex o, const std::string& n) { return add_typed(o, n, QIRNO_EPropertyType::Matrix); }
// Path values are text, which a save encodes just like String; GMPath is a separate type.
QIRNO_PropertyRef qirno_object_add_path(gm::ObjectIndex o, const std::string& n) { return add_typed(o, n, QIRNO_EPropertyType::Path); }
QIRNO_PropertyRef qirno_object_add_quaternion(gm::ObjectIndex o, const std::string& n) { return add_typed(o, n, QIRNO_EPropertyType::Quaternion); }
QIRNO_PropertyRef qirno_object_add_real(gm::ObjectIndex o, const std::string& n) { return add_typed(o, n, QIRNO_EPropertyType::Real); }
QIRNO_PropertyRef qirno_object_add_real_array(gm::ObjectIndex o, const std::string& n) { return add_typed(o, n, QIRNO_EPropertyType::RealArray); }
QIRNO_PropertyRef qirno_object_add_string(gm::ObjectIndex o, const std::string& n) { return add_typed(o, n, QIRNO_EPropertyType::String); }
// The vector types expect an object of the matching class, such as QIRNO_Vec2; a save refuses a
// plain array of two reals.
QIRNO_PropertyRef qirno_object_add_vec2(gm::ObjectIndex o, const std::string& n) { return add_typed(o, n, QIRNO_EPropertyType::Vec2); }
QIRNO_PropertyRef qirno_object_add_vec3(gm::ObjectIndex o, const std::string& n) { return add_typed(o, n, QIRNO_EPropertyType::Vec3); }
QIRNO_PropertyRef qirno_object_add_vec4(gm::ObjectIndex o, const std::string& n) { return add_typed(o, n, QIRNO_EPropertyType::Vec4); }
// clang-format on

double qirno_object_get_property_map(gm::ObjectIndex object, QIRNO_PropertyMap& map) {
    // Adds to `map` without clearing it, and entries already there win over the object's own. Only
    // names newly added are counted: if a child declares "hp" and "name" and its parent "hp" and
    // "speed", an empty map gets three entries, with the child's "hp".
    const auto& registry = qirno::detail::resources_state().qirnoObjectProperties;
    double count = 0;
    // the object before its parent, so the nearest declaration of a name wins
    for (gm::ObjectIndex current = object; gm::object_exists(current); current = gm::object_get_parent(current)) {
        const auto own = registry.find(current);
        // An object without declarations of its own still inherits, so the walk goes on to its
        // parent.
        if (own == registry.end())
            continue;
        for (const auto& [name, property] : own->second)
            if (map.emplace(name, property).second)
                ++count;
    }
    return count;
}

// Appends to `array` and returns the number of properties found by this call, which is less than
// the array's size if it held something before.
double qirno_object_get_property_array(gm::ObjectIndex object, QIRNO_PropertyArray& array) {
    auto& scratch = qirno::detail::resources_state().qirnoPropertyScratch;
    // Must be empty before the query: a leftover name would hide this object's own declaration and
    // be handed out with the rest.
    scratch.clear();
    qirno_object_get_property_map(object, scratch);
    for (const auto& [name, property] : scratch) array.push_back(property);
    const double size = static_cast<double>(scratch.size());
    // Lets go of the references, so the scratch map does not keep replaced descriptors alive
    // between calls. The size is taken before this for the same reason of order.
    scratch.clear();
    return size;
}
