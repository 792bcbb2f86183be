/*
 * Turns instances into packed records and back, either as a block with a header or as bare
 * records. Saving collects everything in memory and touches the buffer once, in the final
 * write_to. Loading goes the other way in three steps that must keep their order: read and check
 * every record, commit the buffer position, then make the instances. A throw during the reading
 * therefore has nothing to undo.
 */
#include "qirno/resources/instance_save.hpp"

#include "qirno/core/exception.hpp"
#include "qirno/resources/instance_save_record.hpp"

#include "engine/game/instance.hpp"
#include "engine/game/object_registry.hpp"

#include <limits>
#include <memory>

namespace {

using qirno::detail::SaveReader;
using qirno::detail::SaveWriter;

constexpr std::uint64_t save_version = 0;
// the least a record takes: two names of no letters and their zero bytes, x and y
constexpr std::size_t smallest_record = 1 + 4 + 4 + 1;
constexpr std::uint64_t most16 = std::numeric_limits<std::uint16_t>::max();

// The header keeps these counts in 16 bits, so 65535 is the largest that can be stored and read
// back.
void check_count16(std::size_t count, const std::string& what) {
    if (count > most16)
        throw QIRNO_Exception("Too many " + what + " to save (" + gm::string(static_cast<double>(count)) + ")!");
}

// Shared by both public loads; instances is null when the caller does not want the ids.
std::int64_t load_block(gm::Buffer buffer, std::vector<gm::InstanceId>* instances) {
    SaveReader in(buffer);
    const std::uint64_t version = in.u8();
    if (version != save_version)
        throw QIRNO_Exception("Invalid save version " + gm::string(static_cast<std::int64_t>(version)) + "!");
    QIRNO_ObjectPropertyMap objectProperties;
    const std::uint64_t objects = in.u16();
    for (std::uint64_t i = 0; i < objects; ++i) {
        std::string name = in.string();
        const std::uint64_t count = in.u16();
        // a name's zero byte and a type byte
        in.check_count(count, 2, "Property count");
        QIRNO_PropertyArray properties;
        for (std::uint64_t k = 0; k < count; ++k) {
            std::string propertyName = in.string();
            const auto type = static_cast<QIRNO_EPropertyType>(in.u8());
            properties.push_back(std::make_shared<QIRNO_Property>(std::move(propertyName), type));
        }
        // a later entry of the same name replaces an earlier one
        objectProperties[std::move(name)] = std::move(properties);
    }
    const std::uint64_t count = in.u64();
    // Stops a damaged count before the loop starts: with 25 bytes left and at least 10 per record,
    // a count of 2 passes and 3 is refused.
    in.check_count(count, smallest_record, "Instance count");
    qirno::detail::DeclaredProperties declared;
    std::vector<qirno::detail::SavedRecord> records;
    for (std::uint64_t i = 0; i < count; ++i)
        records.push_back(qirno::detail::save_read_record(in, objectProperties, declared));
    // A throw above this line leaves the position untouched. Create events run below, and they
    // already find the position behind the block.
    in.commit();
    for (const auto& record : records) {
        const gm::InstanceId id = qirno::detail::save_make_instance(record);
        if (instances)
            instances->push_back(id);
    }
    return static_cast<std::int64_t>(count);
}

} // namespace

// Records go to a writer of their own, because the header in front of them needs the objects and
// the count, known only after the walk. When no instance matches, a block with both counts at zero
// is still written, and it loads as 0 instances.
double qirno_save_instances_to_buffer(gm::InstanceId object, gm::Buffer buffer) {
    // each object's descriptors, gathered once per save; the map's order is
    // the header's
    std::map<gm::ObjectIndex, QIRNO_PropertyArray> saving;
    SaveWriter records;
    std::uint64_t count = 0;
    gm::with(object, [&](gm::Object& instance) {
        auto found = saving.find(instance.object_index());
        if (found == saving.end()) {
            QIRNO_PropertyArray properties;
            qirno_object_get_property_array(instance.object_index(), properties);
            // Checked when the first instance of an object turns up, before a record is written
            // with these descriptors.
            for (const QIRNO_PropertyRef& property : properties) qirno::detail::save_check_descriptor(*property);
            check_count16(properties.size(),
                          "properties of object \"" + gm::object_get_name(instance.object_index()) + "\"");
            found = saving.emplace(instance.object_index(), std::move(properties)).first;
        }
        qirno::detail::save_write_record(records, instance, found->second);
        ++count;
    });
    check_count16(saving.size(), "objects");
    SaveWriter block;
    block.u8(save_version);
    block.u16(saving.size());
    // The header runs in order of object index, while the records keep instance order; this works
    // because each record names its object.
    for (const auto& [index, properties] : saving) {
        block.string(gm::object_get_name(index));
        block.u16(properties.size());
        for (const QIRNO_PropertyRef& property : properties) {
            block.string(property->Name);
            block.u8(static_cast<std::uint64_t>(property->Type));
        }
    }
    block.u64(count);
    block.append(records);
    // The only step that changes the buffer, so a throw earlier in the save leaves it as it was.
    block.write_to(buffer);
    return static_cast<double>(count);
}

std::int64_t qirno_load_instances_from_buffer(gm::Buffer buffer) { return load_block(buffer, nullptr); }

std::int64_t qirno_load_instances_from_buffer(gm::Buffer buffer, std::vector<gm::InstanceId>& instances) {
    return load_block(buffer, &instances);
}

// No header is written, so whoever reads the record must supply the same properties in the same
// order. When no instance matches, nothing is written and the position stays.
void qirno_instance_to_buffer(gm::InstanceId instance, gm::Buffer buffer, const QIRNO_PropertyArray& properties) {
    for (const QIRNO_PropertyRef& property : properties) qirno::detail::save_check_descriptor(*property);
    SaveWriter out;
    gm::with(instance, [&](gm::Object& each) { qirno::detail::save_write_record(out, each, properties); });
    out.write_to(buffer);
}

// The caller's map takes the place of the block header. As in a block load, the position is
// committed before the instance is made.
gm::InstanceId qirno_instance_from_buffer(gm::Buffer buffer, const QIRNO_ObjectPropertyMap& objectProperties) {
    SaveReader in(buffer);
    qirno::detail::DeclaredProperties declared;
    const qirno::detail::SavedRecord record = qirno::detail::save_read_record(in, objectProperties, declared);
    in.commit();
    return qirno::detail::save_make_instance(record);
}
