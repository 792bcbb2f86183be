#pragma once

#include "qirno/model/material_default.hpp"
#include "qirno/model/mesh.hpp"
#include "qirno/model/node.hpp"
#include "qirno/model/renderable.hpp"
#include "qirno/model/vertex_format.hpp"
#include "qirno/resources/resource.hpp"

#include "engine/core/buffer.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// A model resource: the meshes of one model file, its node tree, its bone
// offsets and its materials by slot. The model owns its meshes and its tree;
// vertex formats and materials are shared and never destroyed by it. Made
// with std::make_shared, so that its meshes and nodes can point back at it.
class QIRNO_Model : public QIRNO_Resource, public QIRNO_IRenderable {
public:
    static constexpr const char* ClassName_ = "QIRNO_Model";
    static constexpr QIRNO_ClassRecord ClassRecord_{ClassName_, &QIRNO_Resource::ClassRecord_};

    // An empty model at the newest file version, holding no engine resource.
    QIRNO_Model();
    // Loads `file` at once (checking its SHA-1 when given); throws what
    // from_file throws, so no half-loaded model is returned.
    static std::shared_ptr<QIRNO_Model> from_path(const std::string& file,
                                                  const std::optional<std::string>& sha1 = std::nullopt);

    int VersionMajor = 3;
    int VersionMinor = 4;
    // The one format of all meshes in files of minor version 0 and 1; null in
    // later files and in new models, whose meshes carry their own.
    std::shared_ptr<QIRNO_VertexFormat> VertexFormat;
    std::vector<std::shared_ptr<QIRNO_Mesh>> Meshes;
    std::int64_t NodeCount = 0;
    std::shared_ptr<QIRNO_Node> RootNode;
    std::int64_t BoneCount = 0;
    std::int64_t MaterialCount = 0;
    std::vector<std::string> MaterialNames;
    // One per slot; shared, not owned.
    std::vector<std::shared_ptr<QIRNO_Material>> Materials;
    bool Frozen = false;

    // Bone offsets: for bone index i, a dual quaternion (real X, Y, Z, W, then
    // dual X, Y, Z, W) at elements 8i to 8i + 7.
    const std::vector<double>& offset_array() const { return offsetArray_; }
    std::vector<double>& offset_array() { return offsetArray_; }

    // Draws the tree now (see QIRNO_Node::submit); null materials take the
    // model's own. Nothing without a root node. Returns this model.
    QIRNO_Model& submit(const std::vector<std::shared_ptr<QIRNO_Material>>* materials = nullptr,
                        const QIRNO_RenderValue* transform = nullptr, const QIRNO_RenderValue* batchData = nullptr);
    // Records the tree into the materials' queues (see QIRNO_Node::render);
    // null materials take the model's own, an empty matrix the engine's
    // world matrix of the moment. Returns this model.
    QIRNO_Model& render(const std::vector<std::shared_ptr<QIRNO_Material>>* materials,
                        const QIRNO_RenderValue* transform = nullptr, const QIRNO_RenderValue* batchData = nullptr,
                        const std::vector<double>* matrix = nullptr);
    // Records the tree with the model's materials and the engine's world matrix.
    void render() override { render(nullptr); }

    // Replaces `dest`'s meshes and tree by clones of this model's and gives it
    // this model's data; the materials and formats are shared. The copy is not
    // frozen, whatever this model is. Returns this model.
    QIRNO_Model& copy(QIRNO_Model& dest);
    // A new model, in no manager and with one reference, copied from this one.
    std::shared_ptr<QIRNO_Model> clone();

    // Loads the file at once, as every resource does. Without a digest the file
    // is read once and its vertices are not copied again.
    QIRNO_Resource& from_file(const std::string& file, const std::optional<std::string>& sha1 = std::nullopt) override;

    // Reads a whole model file at the buffer's position. Every count, index and
    // length is checked against the data first; a bad file throws a
    // QIRNO_Exception that names the fault and leaves the model exactly as it
    // was (versions included), with no new vertex buffer behind. A model not
    // owned by a std::shared_ptr is refused at once. The node count must be
    // the number of nodes in the tree, bone entries lie below the bone count,
    // and a file holds at most 65536 meshes and 65536 material slots.
    QIRNO_Resource& from_buffer(gm::Buffer buffer) override;
    // Writes the model as a model file at the buffer's position, in the layout
    // of VersionMinor. The model is checked first against everything the
    // reader refuses (versions, primitive types, material and mesh indices,
    // whole vertices, node count, names holding a 0 byte, depth); a model that
    // fails throws a QIRNO_Exception naming the fault before a byte is written.
    QIRNO_Resource& to_buffer(gm::Buffer buffer) override;

    // Freezes every mesh once. Returns this model.
    QIRNO_Model& freeze();

    // The first node, depth first and each node before its children, whose
    // Name equals `name` (or whose Index equals `index`), searching from
    // `start` (the root when null); null when none matches.
    std::shared_ptr<QIRNO_Node> find_node(const std::string& name,
                                          const std::shared_ptr<QIRNO_Node>& start = nullptr) const;
    std::shared_ptr<QIRNO_Node> find_node(double index, const std::shared_ptr<QIRNO_Node>& start = nullptr) const;
    std::shared_ptr<QIRNO_Node> find_node(const char* name, const std::shared_ptr<QIRNO_Node>& start = nullptr) const {
        return find_node(std::string(name), start);
    }
    // The Index of that node, or nothing.
    std::optional<double> find_node_id(const std::string& name) const;
    std::optional<double> find_node_id(double index) const;
    std::optional<double> find_node_id(const char* name) const { return find_node_id(std::string(name)); }

    // The material of the first of the MaterialCount slots named `name`;
    // throws "No such material found!" when none is.
    std::shared_ptr<QIRNO_Material> get_material(const std::string& name) const;
    QIRNO_Model& set_material(const std::string& name, std::shared_ptr<QIRNO_Material> material);

    // A new format with the flags of the model's format (else of its first
    // mesh's), Bones only when `bones`, Ids as `ids`, and never the second
    // texture coordinates. Throws when the model has no format to derive from.
    std::shared_ptr<QIRNO_VertexFormat> get_vertex_format(bool bones = true, bool ids = false) const;

    // Runs the resource's destroy, then destroys every mesh and empties
    // Meshes. The tree, the slots and the formats stay.
    void destroy() override;

protected:
    // Sets Model on `node` and its whole subtree (the root when null).
    void pass_self_to_nodes_(const std::shared_ptr<QIRNO_Node>& node = nullptr);

private:
    std::vector<double> offsetArray_;
};
