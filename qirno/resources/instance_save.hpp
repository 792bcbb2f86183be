#pragma once

// Saving room instances into a byte buffer and making them again from it.
//
// A save block is self-describing: a header lists, per object saved, the
// name and type of each property whose value its records carry, then come
// the instance count and one record per instance (object name, x, y, layer
// name, the values in the header's order). Objects and asset values are
// stored by name; x, y and every real go through single precision. The
// bytes are packed (the buffer's alignment plays no part) and nothing
// follows the last record.
//
// Only properties declared for the object (qirno_object_add_*) are saved and
// restored, and never a built-in instance variable: those are the instance's
// own (x and y travel in the record). Loading is all or nothing: the whole
// block is read and checked (every byte there, each object and layer
// present, each property declared, with the type it is declared with)
// before the first instance is made, and a
// refused block leaves the room, the buffer's position and a given id list
// as they were.

#include "qirno/resources/object_properties.hpp"

#include "engine/core/buffer.hpp"
#include "engine/game/object.hpp"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// Property descriptors by object name, as a block's header gives them.
using QIRNO_ObjectPropertyMap = std::map<std::string, QIRNO_PropertyArray>;

// Writes a save block of the instances `object` names (an object index with
// its descendants' instances, an instance id, or gm::all), in instance
// order, at the buffer's position, and moves the position behind the block;
// returns the number of instances saved. A value that does not fit its
// property's type, a declared built-in, an unknown type or a fixed buffer
// too small throws a QIRNO_Exception and writes nothing.
double qirno_save_instances_to_buffer(gm::InstanceId object, gm::Buffer buffer);

// Reads one save block at the buffer's position and makes its instances in
// the current room, each on its layer, setting the saved values after its
// Create event ran; the position ends behind the last record. Returns the
// instance count of the block. The second form appends the new ids to
// `instances` in record order. A refused block throws a QIRNO_Exception
// naming the fault.
std::int64_t qirno_load_instances_from_buffer(gm::Buffer buffer);
std::int64_t qirno_load_instances_from_buffer(gm::Buffer buffer, std::vector<gm::InstanceId>& instances);

// Writes the record of one instance (or, given an object, a record for each
// of its instances, with no count) at the buffer's position, with the values
// of `properties` in array order. Fails as a save does, writing nothing.
void qirno_instance_to_buffer(gm::InstanceId instance, gm::Buffer buffer, const QIRNO_PropertyArray& properties);

// Reads one record at the buffer's position, makes its instance and sets its
// values by the descriptors `objectProperties` holds for its object (none
// read when it holds none); returns the new id. Refuses as a block load
// does, making nothing.
gm::InstanceId qirno_instance_from_buffer(gm::Buffer buffer, const QIRNO_ObjectPropertyMap& objectProperties);
