/*
 * Draws many instances of one model together: the model's vertices are repeated Size times with a
 * copy number on each, and per-instance reals travel beside them in groups of Size instances.
 * Added instances hold consecutive slots from 0, and the map, the slot list, the data groups and
 * the id groups must all agree on them; add_instance and remove_instance keep them in step. submit
 * and render send those groups or ones the caller passes, while submit_object and render_object
 * build temporary groups from a list and leave the kept ones alone.
 */
#include "qirno/render/dynamic_batch.hpp"

#include "qirno/core/exception.hpp"
#include "qirno/materials/material.hpp"
#include "qirno/math/quaternion.hpp"
#include "qirno/math/vec3.hpp"
#include "qirno/model/model.hpp"
#include "qirno/model/vertex_format.hpp"
#include "qirno/render/render_state.hpp"
#include "qirno/shaders/base_shader.hpp"

#include "engine/core/matrix.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <string>

namespace {

const std::vector<double>& identity() {
    static const std::vector<double> m = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    return m;
}

QIRNO_RealArray zeros(std::size_t n) { return std::make_shared<std::vector<double>>(n, 0.0); }

using PlainWriter = void (*)(const QIRNO_BatchInstance&, std::vector<double>&, std::size_t);

// b / 255 for every byte b, the instance-id uniform's encoding of one byte
const std::array<double, 256>& byte_over_255() {
    static const std::array<double, 256> table = [] {
        std::array<double, 256> t{};
        for (std::size_t b = 0; b < t.size(); ++b) t[b] = static_cast<double>(b) / 255.0;
        return t;
    }();
    return table;
}

// The default writer's work, in the same file as the batch's writes so that
// they need no call through the writer when it is this one.
inline void write_default(const QIRNO_BatchInstance& self, std::vector<double>& data, std::size_t start) {
    // Twelve reals are written from start: position in 0 to 2, x scale in 3, the turn quaternion
    // in 4 to 7, the id bytes over 255 in 8 to 11. An array too short for them grows, padded with
    // zeros.
    if (data.size() < start + 12)
        data.resize(start + 12, 0.0);
    // the turn and the id bytes are kept for the exact inputs they came from
    // (by their bits, so that -0 and NaN ask afresh)
    auto& derived = self.derived_;
    const auto angleBits = std::bit_cast<std::uint64_t>(self.image_angle);
    if (!derived.turnKnown || derived.angleBits != angleBits) [[unlikely]] {
        QIRNO_Quaternion rotation;
        rotation.FromAxisAngle(QIRNO_Vec3(0, 0, 1), self.image_angle);
        derived.turn = {rotation.X, rotation.Y, rotation.Z, rotation.W};
        derived.angleBits = angleBits;
        derived.turnKnown = true;
    }
    // An instance without an id is encoded as id 0.
    const double id = self.id.value_or(0.0);
    const auto idBits = std::bit_cast<std::uint64_t>(id);
    if (!derived.idKnown || derived.idBits != idBits) [[unlikely]] {
        const auto encoded = qirno::detail::qirno_instance_id_to_uniform(id);
        // each is a byte over 255, so this gives the byte back exactly
        for (std::size_t k = 0; k < 4; ++k)
            derived.idBytes[k] = static_cast<std::uint8_t>(std::lround(encoded[k] * 255.0));
        derived.idBits = idBits;
        derived.idKnown = true;
    }
    const auto& over255 = byte_over_255();
    // Taken after the resize above, which may move the storage.
    double* out = data.data() + start;
    out[0] = self.x;
    out[1] = self.y;
    out[2] = self.z;
    out[3] = self.image_xscale;
    for (std::size_t k = 0; k < 4; ++k) {
        out[4 + k] = derived.turn[k];
        out[8 + k] = over255[derived.idBytes[k]];
    }
}

} // namespace

// The checks are written as negated comparisons so that a NaN size or slot count throws too. The
// batch is built here only when a model is given; otherwise from_model does it later.
QIRNO_DynamicBatch::QIRNO_DynamicBatch(std::shared_ptr<QIRNO_Model> model, double size, double slotsPerInstance)
    : Model(std::move(model)), Size(size), SlotsPerInstance(slotsPerInstance), DataWriter(default_fn) {
    inherit_(ClassRecord_);
    implement(QIRNO_IRenderable::Interface);
    // the slot arithmetic divides by both
    if (!(Size >= 1) || !(SlotsPerInstance >= 1) || Size != std::floor(Size) ||
        SlotsPerInstance != std::floor(SlotsPerInstance))
        throw QIRNO_Exception("A dynamic batch needs a whole size and slot count of at least 1, not " +
                              std::to_string(Size) + " and " + std::to_string(SlotsPerInstance) + "!");
    // The reals in one group: a Size of 50 with 12 slots each gives 600.
    BatchLength = Size * SlotsPerInstance;
    if (Model)
        build_batch();
}

QIRNO_DynamicBatch& QIRNO_DynamicBatch::from_model(std::shared_ptr<QIRNO_Model> model) {
    Model = std::move(model);
    build_batch();
    return *this;
}

void QIRNO_DynamicBatch::build_batch() {
    // A Batch already built is kept as it is, and without a model there is nothing to build.
    if (Batch || Model == nullptr)
        return;
    // check every mesh before anything is made
    for (std::size_t i = 0; i < Model->Meshes.size(); ++i) {
        const auto& mesh = Model->Meshes[i];
        const auto format = mesh ? mesh->effective_vertex_format() : nullptr;
        // A null mesh has no format and is refused here as well. Ids must be absent because the
        // loop below appends them itself, and a byte size of 0 would become the divisor of the
        // vertex count.
        if (format == nullptr || format->Ids || format->get_byte_size() == 0)
            throw QIRNO_Exception("Mesh " + std::to_string(i) +
                                  " cannot be batched: it needs a vertex format without ids!");
    }
    // The formats are switched on the clone, so Model keeps its own.
    auto batch = Model->clone();
    std::shared_ptr<QIRNO_VertexFormat> modelFormat;
    if (batch->VertexFormat) {
        auto record = batch->VertexFormat->to_record();
        record.Ids = true;
        modelFormat = std::make_shared<QIRNO_VertexFormat>(record);
        batch->VertexFormat = modelFormat;
    }
    const std::size_t copies = size_();
    for (auto& mesh : batch->Meshes) {
        if (mesh == nullptr)
            continue;
        // The fallback is read from Model and not from the clone, whose format already has Ids set
        // by now and no longer describes the old bytes.
        const auto oldFormat = mesh->VertexFormat ? mesh->VertexFormat : Model->VertexFormat;
        std::shared_ptr<QIRNO_VertexFormat> newFormat = modelFormat;
        // Meshes without a format of their own share modelFormat; one with its own gets a separate
        // version with ids.
        if (mesh->VertexFormat || newFormat == nullptr) {
            auto record = oldFormat->to_record();
            record.Ids = true;
            newFormat = std::make_shared<QIRNO_VertexFormat>(record);
        }
        const auto bytes = gm::detail::vertex_buffer_bytes(mesh->VertexBuffer);
        const std::size_t oldSize = static_cast<std::size_t>(oldFormat->get_byte_size());
        // Whole vertices only: 96 bytes at 32 each make 3, and with 50 copies the new buffer takes
        // 50 * 3 * 36 = 5400 bytes.
        const std::size_t count = bytes.size() / oldSize;
        std::vector<std::uint8_t> out;
        out.reserve(copies * count * (oldSize + 4));
        for (std::size_t k = 0; k < copies; ++k) {
            // The copy number is stored as the raw bytes of a 4-byte float and goes after the
            // vertex's old bytes, so the id has to be the last element of the new format.
            const float copy = static_cast<float>(k);
            std::uint8_t tag[4];
            std::memcpy(tag, &copy, 4);
            for (std::size_t v = 0; v < count; ++v) {
                out.insert(out.end(), bytes.begin() + static_cast<std::ptrdiff_t>(v * oldSize),
                           bytes.begin() + static_cast<std::ptrdiff_t>((v + 1) * oldSize));
                out.insert(out.end(), tag, tag + 4);
            }
        }
        const gm::VertexBuffer made = gm::detail::vertex_buffer_create_from_bytes(out, newFormat->Raw);
        // The old buffer goes only once the new one has been made, so a throw while making it
        // leaves the mesh with the buffer it had.
        if (gm::vertex_buffer_exists(mesh->VertexBuffer))
            gm::vertex_delete_buffer(mesh->VertexBuffer);
        mesh->VertexBuffer = made;
        // Buffer and format change together, since the new bytes can be read only with the longer
        // vertex.
        mesh->VertexFormat = newFormat;
    }
    // Set last, so that a throw above leaves Batch null and a later call can try again.
    Batch = std::move(batch);
}

void QIRNO_DynamicBatch::resize_data_() {
    // Rounded up to whole groups: with Size 50, 50 instances need 1 group, 51 need 2 and none need
    // 0. InstanceCount must therefore be changed before this is called.
    const std::size_t wanted = static_cast<std::size_t>(std::ceil(InstanceCount / Size));
    if (data_->size() > wanted) {
        data_->resize(wanted);
        ids_->resize(wanted);
    }
    // Both lists grow and shrink together, so a group number is good for either. New groups start
    // as zeros, which is what an unused slot holds.
    while (data_->size() < wanted) {
        data_->push_back(zeros(length_()));
        ids_->push_back(zeros(size_()));
    }
}

std::size_t QIRNO_DynamicBatch::search_slot_(const QIRNO_BatchInstance& instance) const {
    const auto found = instanceToIndex_.find(&instance);
    if (found == instanceToIndex_.end())
        return no_slot_;
    // The map keeps positions in reals: position 24 with 12 slots per instance is slot 2. The slot
    // is also noted on the instance, which is possible through a const reference because derived_
    // is a mutable cache.
    const std::size_t slot = found->second / slots_();
    instance.derived_.slot = slot;
    return slot;
}

// With no DataWriter the slot keeps the reals it has. The group of the slot must already exist, so
// resize_data_ comes before this for a new instance.
void QIRNO_DynamicBatch::write_(const QIRNO_BatchInstance& instance, std::size_t slot) {
    if (!DataWriter)
        return;
    // Slot 51 with 12 slots each starts at real 612; with groups of 600 that is group 1, offset
    // 12.
    const std::size_t position = slot * slots_();
    auto& group = *(*data_)[position / length_()];
    // the default writer is called directly rather than through the wrapper
    if (const auto* plain = DataWriter.target<PlainWriter>(); plain && *plain == &default_fn)
        write_default(instance, group, position % length_());
    else
        DataWriter(instance, group, position % length_());
}

QIRNO_DynamicBatch& QIRNO_DynamicBatch::add_instance(const std::shared_ptr<QIRNO_BatchInstance>& instance) {
    if (instance == nullptr)
        return *this;
    // An instance already in the batch has its reals rewritten and takes no second slot.
    if (const std::size_t known = slot_of_(*instance); known != no_slot_) {
        write_(*instance, known);
        return *this;
    }
    // The count before the increase is the first free slot, because the used ones have no gaps.
    const std::size_t slot = static_cast<std::size_t>(InstanceCount);
    instanceToIndex_[instance.get()] = slot * slots_();
    // The map is keyed by bare address. This shared pointer keeps the instance alive, so the
    // address cannot pass to another object while the entry stands.
    slotInstances_.push_back(instance);
    instance->derived_.slot = slot;
    InstanceCount += 1;
    // Needs the raised count and must precede the write: with Size 50, slot 50 is the first of a
    // group that does not exist yet.
    resize_data_();
    write_(*instance, slot);
    (*(*ids_)[slot / size_()])[slot % size_()] = instance->id.value_or(0.0);
    return *this;
}

QIRNO_DynamicBatch& QIRNO_DynamicBatch::update_instance(const QIRNO_BatchInstance& instance) {
    // An instance that was never added is ignored.
    if (const std::size_t slot = slot_of_(instance); slot != no_slot_)
        write_(instance, slot);
    return *this;
}

QIRNO_DynamicBatch& QIRNO_DynamicBatch::remove_instance(const QIRNO_BatchInstance& instance) {
    // Looked up in the map itself because the iterator is needed for the erase below.
    const auto found = instanceToIndex_.find(&instance);
    if (found == instanceToIndex_.end())
        return *this;
    const std::size_t from = found->second;
    const std::size_t removedSlot = from / slots_();
    InstanceCount -= 1;
    // After the decrease the count is the number of the last used slot. Removing slot 0 of 3 with
    // 12 slots each copies reals 24 to 35 over 0 to 11 and clears 24 to 35, so the order of the
    // instances is not kept.
    const std::size_t lastSlot = static_cast<std::size_t>(InstanceCount);
    const std::size_t last = lastSlot * slots_();
    // the last instance's reals and id move into the freed number, unless
    // the freed number is the last; the last number ends up empty either way
    auto& fromGroup = *(*data_)[from / length_()];
    auto& lastGroup = *(*data_)[last / length_()];
    auto& lastIds = *(*ids_)[lastSlot / size_()];
    if (lastSlot != removedSlot) {
        std::copy_n(lastGroup.begin() + static_cast<std::ptrdiff_t>(last % length_()), slots_(),
                    fromGroup.begin() + static_cast<std::ptrdiff_t>(from % length_()));
        (*(*ids_)[removedSlot / size_()])[removedSlot % size_()] = lastIds[lastSlot % size_()];
    }
    // Groups are sent whole, so reals left in the vacated slot would go out with the instances
    // still in that group.
    std::fill_n(lastGroup.begin() + static_cast<std::ptrdiff_t>(last % length_()), slots_(), 0.0);
    lastIds[lastSlot % size_()] = 0.0;
    // the removed instance and the vacated number are forgotten, so that
    // neither can reach the moved instance's data later
    instanceToIndex_.erase(found);
    if (lastSlot != removedSlot) {
        auto& moved = slotInstances_[lastSlot];
        instanceToIndex_[moved.get()] = from;
        moved->derived_.slot = removedSlot;
        // This, or the pop_back below when the last slot is removed, may release the final owner
        // of the removed instance, so the reference passed in is not used from here on.
        slotInstances_[removedSlot] = std::move(moved);
    }
    slotInstances_.pop_back();
    // Kept to the end because it may drop the last group, to which the references above still
    // point.
    resize_data_();
    return *this;
}

QIRNO_DynamicBatch& QIRNO_DynamicBatch::submit(const MaterialList* materials, QIRNO_RealArrayList batchData) {
    // No data given means the batch's own kept groups.
    if (batchData == nullptr)
        batchData = data_;
    if (batchData->empty() || Batch == nullptr)
        return *this;
    // The instances carry their own positions in the data, so a world matrix left from an earlier
    // draw must not move them as well. It is not put back afterwards.
    gm::matrix_set(gm::matrix_world, identity());
    const QIRNO_RenderValue data(batchData);
    Batch->submit(materials, nullptr, &data);
    return *this;
}

QIRNO_DynamicBatch& QIRNO_DynamicBatch::submit(const std::shared_ptr<QIRNO_Material>& material,
                                               QIRNO_RealArrayList batchData) {
    const MaterialList materials{material};
    return submit(&materials, std::move(batchData));
}

QIRNO_DynamicBatch& QIRNO_DynamicBatch::render(const MaterialList* materials, QIRNO_RealArrayList batchData,
                                               QIRNO_RealArrayList ids) {
    // The kept ids replace whatever ids were passed, since they must match the data group by
    // group.
    if (batchData == nullptr) {
        batchData = data_;
        ids = ids_;
    }
    if (batchData->empty() || Batch == nullptr)
        return *this;
    // This is shared render state, so it is filled just for the call below and emptied on both
    // ways out; otherwise later draws would find these ids.
    auto& batchIds = qirno::detail::render_state().qirnoInstanceIDBatch;
    batchIds = ids ? QIRNO_RenderValue(ids) : QIRNO_RenderValue();
    gm::matrix_set(gm::matrix_world, identity());
    const QIRNO_RenderValue data(batchData);
    try {
        Batch->render(materials, nullptr, &data, &identity());
    } catch (...) {
        batchIds = QIRNO_RenderValue();
        throw;
    }
    // only these records carry the ids
    batchIds = QIRNO_RenderValue();
    return *this;
}

QIRNO_DynamicBatch& QIRNO_DynamicBatch::render(const std::shared_ptr<QIRNO_Material>& material,
                                               QIRNO_RealArrayList batchData, QIRNO_RealArrayList ids) {
    const MaterialList materials{material};
    return render(&materials, std::move(batchData), std::move(ids));
}

void QIRNO_DynamicBatch::groups_of_(const std::vector<std::shared_ptr<QIRNO_BatchInstance>>& instances,
                                    const Writer& writer, QIRNO_RealArrayList& data, QIRNO_RealArrayList& ids) const {
    data = std::make_shared<std::vector<QIRNO_RealArray>>();
    ids = std::make_shared<std::vector<QIRNO_RealArray>>();
    const Writer& write = writer ? writer : DataWriter;
    // Starting at a full count makes the first instance open a group. A list that is empty or
    // holds only nulls thus gives no groups, and the callers return at once.
    std::size_t copy = size_();
    for (const auto& instance : instances) {
        if (instance == nullptr)
            continue;
        // a group starts only when an instance needs it
        if (copy == size_()) {
            data->push_back(zeros(length_()));
            ids->push_back(zeros(size_()));
            copy = 0;
        }
        // The caller's writer goes before DataWriter; with neither, the reals stay 0.
        if (write)
            write(*instance, *data->back(), copy * slots_());
        (*ids->back())[copy] = instance->id.value_or(0.0);
        // Reached only for instances that are not null, so nulls leave no gaps. With Size 50, 51
        // instances give two groups, the second with one slot used and the rest 0.
        ++copy;
    }
}

QIRNO_DynamicBatch&
QIRNO_DynamicBatch::submit_object(const std::vector<std::shared_ptr<QIRNO_BatchInstance>>& instances,
                                  const std::shared_ptr<QIRNO_Material>& material, const Writer& writer) {
    QIRNO_RealArrayList data, ids;
    groups_of_(instances, writer, data, ids);
    if (data->empty())
        return *this;
    // The nullptr selects the material-list overload: no material means no list at all, not a list
    // with one null entry. The ids are not needed for submitting.
    return material ? submit(material, data) : submit(nullptr, data);
}

QIRNO_DynamicBatch&
QIRNO_DynamicBatch::render_object(const std::vector<std::shared_ptr<QIRNO_BatchInstance>>& instances,
                                  const std::shared_ptr<QIRNO_Material>& material, const Writer& writer) {
    QIRNO_RealArrayList data, ids;
    groups_of_(instances, writer, data, ids);
    if (data->empty())
        return *this;
    // As in submit_object, a null material becomes a null list; here the ids go along with their
    // data.
    return material ? render(material, data, ids) : render(nullptr, data, ids);
}

QIRNO_DynamicBatch& QIRNO_DynamicBatch::freeze() {
    if (Batch)
        Batch->freeze();
    return *this;
}

void QIRNO_DynamicBatch::destroy() {
    QIRNO_Class::destroy();
    if (Batch)
        Batch->destroy();
    Batch = nullptr;
    // A new list is made and the old one not emptied, so whoever still holds the old list keeps
    // its contents.
    data_ = std::make_shared<std::vector<QIRNO_RealArray>>();
    instanceToIndex_.clear();
    slotInstances_.clear();
}

// The writer set by the constructor. write_ recognises it by its address and then calls
// write_default directly, so a wrapper around it works too but takes the slower call.
void QIRNO_DynamicBatch::default_fn(const QIRNO_BatchInstance& self, std::vector<double>& data, std::size_t start) {
    write_default(self, data, start);
}

std::optional<std::size_t> QIRNO_DynamicBatch::index_of(const QIRNO_BatchInstance& instance) const {
    const std::size_t slot = slot_of_(instance);
    if (slot == no_slot_)
        return std::nullopt;
    // Counted in reals over all groups and not within one: slot 51 with 12 slots each gives 612.
    return slot * slots_();
}

std::shared_ptr<QIRNO_BatchInstance> QIRNO_DynamicBatch::instance_at(std::size_t position) const {
    // The reverse of index_of: position 24 with 12 slots finds slot 2, while 25 is not the start
    // of a slot and gives null, as does a slot past the last used one.
    if (position % slots_() != 0 || position / slots_() >= slotInstances_.size())
        return nullptr;
    return slotInstances_[position / slots_()];
}
