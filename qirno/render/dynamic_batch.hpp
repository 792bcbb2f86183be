#pragma once

#include "qirno/core/class.hpp"
#include "qirno/model/renderable.hpp"
#include "qirno/render/render_command.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

class QIRNO_Material;
class QIRNO_Model;

// What a dynamic batch knows of one of its instances: what the default data
// writer reads. A game object keeps one and updates it as it moves; the
// batch holds it by reference.
struct QIRNO_BatchInstance {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    double image_xscale = 1.0;
    // Degrees about the z axis.
    double image_angle = 0.0;
    // The instance id the Id pass writes; none is 0.
    std::optional<double> id;

    // Not the instance's state: what the batches and the default writer
    // derived from it last time, each checked against the instance before it
    // is used. An instance rewritten every frame so neither searches its batch
    // nor repeats the trigonometry when only its place has changed.
    struct Derived {
        // The number the batch that last placed it gave it.
        std::size_t slot = SIZE_MAX;
        std::uint64_t angleBits = 0;
        std::array<double, 4> turn{};
        std::uint64_t idBits = 0;
        // the id's four low bytes, lowest first
        std::array<std::uint8_t, 4> idBytes{};
        bool turnKnown = false;
        bool idKnown = false;
    };
    mutable Derived derived_{};
};

// Many moving copies of one model, drawn with one draw per mesh for every
// group of up to Size instances. The batch model holds Size copies of the
// source geometry in every mesh, each vertex tagged with its copy number;
// each group's per-copy reals go to the shader as "qirno_BatchData".
//
// Instances are packed densely: instance number i is copy i mod Size of
// group i div Size, and its reals start at i x SlotsPerInstance of the
// group's data array. Removing an instance moves the last one into its
// place; every copy without an instance has zero data and id 0.
//
// A renderable: a renderer that holds it records its groups every frame.
class QIRNO_DynamicBatch : public QIRNO_Class, public QIRNO_IRenderable {
public:
    static constexpr const char* ClassName_ = "QIRNO_DynamicBatch";
    static constexpr QIRNO_ClassRecord ClassRecord_{ClassName_, &QIRNO_Class::ClassRecord_};

    // Writes one instance's SlotsPerInstance reals into `data` from `start`.
    using Writer = std::function<void(const QIRNO_BatchInstance& self, std::vector<double>& data, std::size_t start)>;
    using MaterialList = std::vector<std::shared_ptr<QIRNO_Material>>;

    // Builds the batch model at once when a model is given. `size` and
    // `slotsPerInstance` must be at least 1 (QIRNO_Exception otherwise).
    explicit QIRNO_DynamicBatch(std::shared_ptr<QIRNO_Model> model = nullptr, double size = 32,
                                double slotsPerInstance = 12);

    std::shared_ptr<QIRNO_Model> Model;
    // None until built.
    std::shared_ptr<QIRNO_Model> Batch;
    double Size = 32;
    double InstanceCount = 0;
    double SlotsPerInstance = 12;
    // Size x SlotsPerInstance, set once by the constructor.
    double BatchLength = 0;
    Writer DataWriter;

    // Sets Model and builds the batch model when there is none yet.
    QIRNO_DynamicBatch& from_model(std::shared_ptr<QIRNO_Model> model);
    // Builds the batch model from Model once. The source's meshes must not
    // carry Ids already, and each must have a format (its own or the
    // model's); QIRNO_Exception names the mesh otherwise.
    void build_batch();

    // Puts the instance in the next number and writes its data and id. An
    // instance already in the batch is only rewritten. Returns this batch.
    QIRNO_DynamicBatch& add_instance(const std::shared_ptr<QIRNO_BatchInstance>& instance);
    // Rewrites the instance's data in place; nothing for one not in the batch.
    QIRNO_DynamicBatch& update_instance(const QIRNO_BatchInstance& instance);
    // Takes the instance out (the last one moves into its number) and forgets
    // it; nothing for one not in the batch. Returns this batch.
    QIRNO_DynamicBatch& remove_instance(const QIRNO_BatchInstance& instance);

    // Draws every group now with the identity world matrix: the batch
    // model's materials when `materials` is null, a single material serving
    // index 0. `batchData` (one array per group) defaults to the instances'.
    QIRNO_DynamicBatch& submit(const MaterialList* materials = nullptr, QIRNO_RealArrayList batchData = nullptr);
    QIRNO_DynamicBatch& submit(const std::shared_ptr<QIRNO_Material>& material,
                               QIRNO_RealArrayList batchData = nullptr);
    // Records the groups into the materials' queues, with the ids to filter
    // by (the instances' own when no data is given). The batch ids are set
    // only for these records, so later draws do not carry them. Null
    // materials take the batch model's own.
    QIRNO_DynamicBatch& render(const MaterialList* materials, QIRNO_RealArrayList batchData = nullptr,
                               QIRNO_RealArrayList ids = nullptr);
    QIRNO_DynamicBatch& render(const std::shared_ptr<QIRNO_Material>& material, QIRNO_RealArrayList batchData = nullptr,
                               QIRNO_RealArrayList ids = nullptr);
    // Records the groups with the batch model's materials and the
    // instances' own data and ids: what a renderer calls.
    void render() override { render(static_cast<const MaterialList*>(nullptr)); }
    // Draws, or records, the given instances without adding them: fresh
    // groups written by `writer` (DataWriter when empty); no trailing empty
    // group. Nothing for no instances.
    QIRNO_DynamicBatch& submit_object(const std::vector<std::shared_ptr<QIRNO_BatchInstance>>& instances,
                                      const std::shared_ptr<QIRNO_Material>& material = nullptr,
                                      const Writer& writer = {});
    QIRNO_DynamicBatch& render_object(const std::vector<std::shared_ptr<QIRNO_BatchInstance>>& instances,
                                      const std::shared_ptr<QIRNO_Material>& material = nullptr,
                                      const Writer& writer = {});
    QIRNO_DynamicBatch& freeze();
    // Releases the batch model and forgets the instances.
    void destroy() override;

    // x, y, z, image_xscale, the rotation about z as a quaternion, and the
    // id's four bytes (lowest first) / 255.
    static void default_fn(const QIRNO_BatchInstance& self, std::vector<double>& data, std::size_t start);

    // One array of BatchLength reals per group, and one of Size ids; shared
    // with the records that draw them.
    const QIRNO_RealArrayList& data() const { return data_; }
    const QIRNO_RealArrayList& ids() const { return ids_; }
    // The data position of an instance, none when it is not in the batch.
    std::optional<std::size_t> index_of(const QIRNO_BatchInstance& instance) const;
    // The instance at a data position, null when none is there.
    std::shared_ptr<QIRNO_BatchInstance> instance_at(std::size_t position) const;
    std::size_t mapped_instances() const { return instanceToIndex_.size(); }

private:
    void resize_data_();
    std::size_t slots_() const { return static_cast<std::size_t>(SlotsPerInstance); }
    std::size_t size_() const { return static_cast<std::size_t>(Size); }
    std::size_t length_() const { return static_cast<std::size_t>(BatchLength); }
    static constexpr std::size_t no_slot_ = SIZE_MAX;
    // The instance's number, no_slot_ when it is not in the batch; the number
    // it keeps is tried first, as it holds for every instance that has not
    // been in another batch since.
    std::size_t slot_of_(const QIRNO_BatchInstance& instance) const {
        const std::size_t hint = instance.derived_.slot;
        if (hint < slotInstances_.size() && slotInstances_[hint].get() == &instance)
            return hint;
        return search_slot_(instance);
    }
    std::size_t search_slot_(const QIRNO_BatchInstance& instance) const;
    void write_(const QIRNO_BatchInstance& instance, std::size_t slot);
    void groups_of_(const std::vector<std::shared_ptr<QIRNO_BatchInstance>>& instances, const Writer& writer,
                    QIRNO_RealArrayList& data, QIRNO_RealArrayList& ids) const;

    QIRNO_RealArrayList data_ = std::make_shared<std::vector<QIRNO_RealArray>>();
    QIRNO_RealArrayList ids_ = std::make_shared<std::vector<QIRNO_RealArray>>();
    std::unordered_map<const QIRNO_BatchInstance*, std::size_t> instanceToIndex_;
    // The instance of every number: the numbers are dense, so this stands for
    // the map from data position to instance.
    std::vector<std::shared_ptr<QIRNO_BatchInstance>> slotInstances_;
};
