#pragma once

// One instance record of a save: written from a live instance, read into
// memory and checked whole, then made into an instance. Keeping reading and
// making apart is what lets a refused block make nothing.

#include "qirno/resources/instance_save.hpp"
#include "qirno/resources/instance_save_bytes.hpp"

#include "engine/core/value.hpp"

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace qirno::detail {

// Throws unless the descriptor can be saved: its name is no built-in
// instance variable and holds no zero byte.
void save_check_descriptor(const QIRNO_Property& property);

// Writes the record of `instance` with the values of `properties`.
void save_write_record(SaveWriter& out, const gm::Object& instance, const QIRNO_PropertyArray& properties);

// A record as read, every name resolved and every value decoded.
struct SavedRecord {
    gm::ObjectIndex object = -1;
    double x = 0.0;
    double y = 0.0;
    std::string layer;
    std::vector<std::pair<std::string, gm::Value>> values;
};

// The properties declared for each object a load meets, merged once.
class DeclaredProperties {
public:
    // The descriptor that applies to the object under that name; null for
    // none.
    const QIRNO_Property* find(gm::ObjectIndex object, const std::string& name);

private:
    std::map<gm::ObjectIndex, QIRNO_PropertyMap> merged_;
};

// Reads one record, throwing a QIRNO_Exception when its object or layer is
// missing, a property is a built-in, undeclared or declared with another
// type, a type is unknown or the bytes end. A value of another type than
// the declared one would reach game code that expects the declared kind.
SavedRecord save_read_record(SaveReader& in, const QIRNO_ObjectPropertyMap& objectProperties,
                             DeclaredProperties& declared);

// Makes the instance of a record read before and sets its values; returns
// its id.
gm::InstanceId save_make_instance(const SavedRecord& record);

} // namespace qirno::detail
