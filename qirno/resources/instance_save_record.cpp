/*
 * Turns a live instance into a record (object name, position, layer name, property values) and a
 * record back into an instance. The bytes hold no property names, types or count, so the reader
 * needs the same properties in the same order as the writer had. Loading takes two steps:
 * save_read_record resolves and decodes everything without touching the room, then
 * save_make_instance creates the instance and sets the values.
 */
#include "qirno/resources/instance_save_record.hpp"

#include "qirno/core/exception.hpp"
#include "qirno/resources/instance_save_values.hpp"

#include "engine/game/instance.hpp"
#include "engine/game/object_registry.hpp"
#include "engine/game/room.hpp"

#include <array>
#include <string_view>

namespace qirno::detail {

namespace {

// The instance variables the runtime keeps as members. A save restores
// none of them: x and y travel in the record, the rest (an id, an object
// index, a depth) belong to the new instance, and some cannot be written.
bool is_builtin(std::string_view name) {
    // The size must equal the number of entries: a larger one would leave empty views at the end,
    // and an empty property name would then count as built-in.
    static constexpr std::array<std::string_view, 16> builtins = {"x",
                                                                  "y",
                                                                  "xstart",
                                                                  "ystart",
                                                                  "direction",
                                                                  "image_angle",
                                                                  "alarm",
                                                                  "image_xscale",
                                                                  "image_yscale",
                                                                  "depth",
                                                                  "sprite_index",
                                                                  "mask_index",
                                                                  "id",
                                                                  "visible",
                                                                  "object_index",
                                                                  "layer"};
    for (std::string_view builtin : builtins)
        if (name == builtin)
            return true;
    return false;
}

// Shared by reading and making, so a layer missing at either step gives the same message.
[[noreturn]] void layer_not_found(const std::string& layer) {
    throw QIRNO_Exception("Layer \"" + layer + "\" not found!");
}

} // namespace

void save_check_descriptor(const QIRNO_Property& property) {
    if (is_builtin(property.Name))
        throw QIRNO_Exception("Property \"" + property.Name + "\" is a built-in variable!");
    // A string in a save ends at its first zero byte, so a name such as "a\0b" would come back as
    // "a".
    if (property.Name.find('\0') != std::string::npos)
        throw QIRNO_Exception("Property name \"" + property.Name + "\" holds a zero byte!");
}

// The descriptors are not checked here: a built-in among them would be written, but
// save_read_record refuses it. When a value throws, the fields before it are already in `out`, so
// the caller has to drop those bytes.
void save_write_record(SaveWriter& out, const gm::Object& instance, const QIRNO_PropertyArray& properties) {
    // The layer is stored by name, and an instance without one has no name to store.
    if (instance.layer() < 0)
        throw QIRNO_Exception("Instance " + gm::string(instance.id()) + " is on no layer, so it cannot be saved!");
    out.string(gm::object_get_name(instance.object_index()));
    out.f32(instance.x);
    out.f32(instance.y);
    out.string(gm::layer_get_name(instance.layer()));
    for (const QIRNO_PropertyRef& property : properties)
        save_write_value(out, property->Name, property->Type, instance.variable_get(property->Name));
}

// The first lookup for an object merges its declarations, and later ones use that copy, so a
// property declared in between is not seen. The returned pointer belongs to the cached map and
// must not outlive this DeclaredProperties.
const QIRNO_Property* DeclaredProperties::find(gm::ObjectIndex object, const std::string& name) {
    auto found = merged_.find(object);
    if (found == merged_.end()) {
        // The entry is stored even when the object declares nothing, so the empty result is cached
        // too.
        found = merged_.emplace(object, QIRNO_PropertyMap{}).first;
        qirno_object_get_property_map(object, found->second);
    }
    const auto property = found->second.find(name);
    return property == found->second.end() ? nullptr : property->second.get();
}

SavedRecord save_read_record(SaveReader& in, const QIRNO_ObjectPropertyMap& objectProperties,
                             DeclaredProperties& declared) {
    SavedRecord record;
    // The fields are read in the order save_write_record puts them: object, x, y, layer, values.
    const std::string objectName = in.string();
    record.object = gm::object_get_index(objectName);
    if (record.object < 0)
        throw QIRNO_Exception("Object \"" + objectName + "\" not found!");
    record.x = in.f32();
    record.y = in.f32();
    record.layer = in.string();
    // Checked while reading, so that a missing layer is found before an instance exists.
    if (gm::layer_get_id(record.layer) < 0)
        layer_not_found(record.layer);
    // Looked up by the object's own name, without its parents. With no entry the record ends after
    // the layer, and the next read starts there.
    const auto entry = objectProperties.find(objectName);
    if (entry == objectProperties.end())
        return record;
    for (const QIRNO_PropertyRef& property : entry->second) {
        // The type decides how many bytes the value takes, so an unknown one has to stop the read
        // here.
        if (!save_type_is_known(property->Type))
            throw_invalid_property_type(property->Type);
        save_check_descriptor(*property);
        const QIRNO_Property* own = declared.find(record.object, property->Name);
        if (own == nullptr)
            throw QIRNO_Exception("Property \"" + property->Name + "\" is not declared for object \"" + objectName +
                                  "\"!");
        if (own->Type != property->Type)
            throw QIRNO_Exception("Property \"" + property->Name + "\" has type " +
                                  gm::string(static_cast<std::int64_t>(property->Type)) + ", but object \"" +
                                  objectName + "\" declares it as " + gm::string(static_cast<std::int64_t>(own->Type)) +
                                  "!");
        // Each value has to be consumed in full, as the next one starts at the byte behind it. An
        // asset name that no longer resolves does not throw; it is kept as -1.
        record.values.emplace_back(property->Name, save_read_value(in, property->Type));
    }
    return record;
}

gm::InstanceId save_make_instance(const SavedRecord& record) {
    // an earlier instance's Create may have changed the room
    if (gm::layer_get_id(record.layer) < 0)
        layer_not_found(record.layer);
    const gm::InstanceId id = gm::instance_create_layer(record.x, record.y, record.layer, record.object);
    // Looked up again by id, because Create has already run and may have removed the instance. The
    // id is returned even then, so a caller cannot assume that it names a living instance.
    gm::Object* instance = gm::instance_find(id);
    // one that destroyed itself in its Create has nothing to restore
    if (instance == nullptr || !instance->alive())
        return id;
    // Set after Create, so the saved values replace what Create assigned to the same variables.
    for (const auto& [name, value] : record.values) instance->variable_set(name, value);
    return id;
}

} // namespace qirno::detail
