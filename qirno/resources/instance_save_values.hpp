#pragma once

// Property values in saves, encoded by the property's type.

#include "qirno/resources/instance_save_bytes.hpp"
#include "qirno/resources/object_properties.hpp"

#include "engine/core/value.hpp"

#include <string>

namespace qirno::detail {

// False for the numbers outside Bool to Vec4.
bool save_type_is_known(QIRNO_EPropertyType type);
// "Invalid property type " + type + "!"
[[noreturn]] void throw_invalid_property_type(QIRNO_EPropertyType type);

// Writes the value of property `name` as its type encodes it. A value of
// another kind than the type holds (a number where a QIRNO_Color belongs, a
// matrix of 15 elements, text with a zero byte in it) throws a
// QIRNO_Exception naming the property, as does an unknown type.
void save_write_value(SaveWriter& out, const std::string& name, QIRNO_EPropertyType type, const gm::Value& value);

// Reads a value of the type: a new object or array for the types that hold
// one, the number 0 or 1 for Bool, -1 for an asset name that names no asset
// of the type's kind. An unknown type throws.
gm::Value save_read_value(SaveReader& in, QIRNO_EPropertyType type);

} // namespace qirno::detail
