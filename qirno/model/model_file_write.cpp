// The model file's writer: models, mesh records and node records. A model
// is checked whole before its first byte is written, against the rules the
// reader holds files to, so that nothing the writer writes is refused later.

#include "qirno/model/model.hpp"
#include "qirno/model/model_file.hpp"

#include "qirno/core/exception.hpp"
#include "qirno/model/vertex_format_record.hpp"

#include "engine/gpu/vertex_buffer.hpp"

#include <cstring>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace {

// QIRNO_Model::to_buffer passes the model through check_writable, then writes a fixed sequence:
// header, meshes, node tree, bone offsets, material names. It hands the meshes and the tree to the
// to_buffer of QIRNO_Mesh and QIRNO_Node, which write at the buffer's position and leave it just
// past their record, so the order of the calls is the file's layout. The minor version picks that
// layout: below 2 one vertex format stands in the header for every mesh, from 2 on each mesh
// carries its own. A mesh or node written by itself gets only the few checks in its own writer.
constexpr const char* magic_current = "QIRNO";
// The largest count a u32 field can hold, kept as a signed 64-bit value so that signed counts
// compare with it without conversion.
constexpr std::int64_t u32_max = std::numeric_limits<std::uint32_t>::max();

// Eight f32 values, the real part before the dual part.
void write_dual_quaternion(gm::Buffer buffer, const QIRNO_DualQuaternion& dq) {
    for (double v : {dq.Real.X, dq.Real.Y, dq.Real.Z, dq.Real.W, dq.Dual.X, dq.Dual.Y, dq.Dual.Z, dq.Dual.W})
        gm::buffer_write(buffer, gm::buffer_f32, v);
}

// The record has no flag for a missing box, so in the file it looks the same as a box of zeros.
void write_vec3(gm::Buffer buffer, const std::optional<QIRNO_Vec3>& v) {
    // a mesh built in memory may have no box; zeros keep the record readable
    const QIRNO_Vec3 value = v.value_or(QIRNO_Vec3());
    gm::buffer_write(buffer, gm::buffer_f32, value.X);
    gm::buffer_write(buffer, gm::buffer_f32, value.Y);
    gm::buffer_write(buffer, gm::buffer_f32, value.Z);
}

// A stored string ends at its first 0 byte, so a name holding one would come
// back cut short and shift everything after it.
void check_name(const std::string& name, const std::string& what) {
    // The message quotes only the part before the 0 byte: "arm", 0, "left" is reported as "arm".
    if (name.find('\0') != std::string::npos)
        throw QIRNO_Exception(what + " \"" + name.substr(0, name.find('\0')) +
                              "\" holds a 0 byte and cannot be written!");
}

// Writes the tree in preorder: a node's record ends with its child count, and the children's
// records follow directly, so the counts alone give the tree its shape. Children must not be null
// here; for a whole model check_tree has made sure of that.
void write_node_record(gm::Buffer buffer, const QIRNO_Node& node, int depth) {
    // The root has depth 0, so depth 256 passes and 257 throws, the same bound as in check_tree.
    // By this point the ancestors' records are in the buffer, so a whole model depends on
    // check_tree to refuse the tree earlier.
    if (depth > qirno::detail::model_node_depth_max)
        throw QIRNO_Exception("Node tree nested deeper than " + std::to_string(qirno::detail::model_node_depth_max) +
                              " levels!");
    // Visible, IsRenderable and Parent have no field in the record; the parent follows from the
    // nesting.
    gm::buffer_write(buffer, gm::buffer_string, node.Name);
    gm::buffer_write(buffer, gm::buffer_f32, node.Index);
    gm::buffer_write(buffer, gm::buffer_bool, node.IsBone ? 1.0 : 0.0);
    write_dual_quaternion(buffer, node.Transform);
    gm::buffer_write(buffer, gm::buffer_u32, static_cast<double>(node.Meshes.size()));
    for (auto index : node.Meshes) gm::buffer_write(buffer, gm::buffer_u32, static_cast<double>(index));
    gm::buffer_write(buffer, gm::buffer_u32, static_cast<double>(node.Children.size()));
    for (const auto& child : node.Children) write_node_record(buffer, *child, depth + 1);
}

// A mesh stores no version itself. It asks the model it refers to weakly, so a mesh whose model
// was never set or is gone throws.
int mesh_layout_minor(const QIRNO_Mesh& mesh) {
    const auto model = mesh.Model.lock();
    if (model == nullptr)
        throw QIRNO_Exception("Mesh has no model to take the record layout from!");
    return model->VersionMinor;
}

// Walks the tree without recursion; returns the number of nodes.
std::int64_t check_tree(const QIRNO_Node& root, std::size_t meshCount) {
    std::int64_t count = 0;
    // Pairs each waiting node with its depth, since without recursion no call level tracks it.
    std::vector<std::pair<const QIRNO_Node*, int>> pending{{&root, 0}};
    while (!pending.empty()) {
        const auto [node, depth] = pending.back();
        pending.pop_back();
        // Also ends the walk if the nodes form a cycle, because the depth grows with each round.
        if (depth > qirno::detail::model_node_depth_max)
            throw QIRNO_Exception("Node tree nested deeper than " +
                                  std::to_string(qirno::detail::model_node_depth_max) + " levels!");
        // Counts visits, not distinct nodes: a node held by two parents counts twice, just as
        // write_node_record writes it twice.
        ++count;
        check_name(node->Name, "Node name");
        // With 3 meshes, index 2 passes while 3 and -1 throw; a model without meshes allows no
        // index at all.
        for (auto index : node->Meshes)
            if (index < 0 || static_cast<std::uint64_t>(index) >= meshCount)
                throw QIRNO_Exception("Invalid mesh index " + std::to_string(index) + " in node \"" + node->Name +
                                      "\": the model has " + std::to_string(meshCount) + " meshes!");
        if (node->Children.size() > static_cast<std::size_t>(u32_max))
            throw QIRNO_Exception("Node \"" + node->Name + "\" has more children than a file can hold!");
        for (const auto& child : node->Children) {
            if (child == nullptr)
                throw QIRNO_Exception("Node \"" + node->Name + "\" has an empty child!");
            // Pushed only after the null test, so each pointer taken from the stack can be
            // dereferenced.
            pending.emplace_back(child.get(), depth + 1);
        }
    }
    return count;
}

// Applies the rules of one mesh's record. Expects check_writable to have tested the versions, the
// mesh count and the material count first, and the model's own format below minor version 2.
void check_mesh(const QIRNO_Model& model, const QIRNO_Mesh& mesh, std::size_t i) {
    const std::string which = "mesh " + std::to_string(i);
    // a mesh writes its record in the layout of its own model's version
    const auto owner = mesh.Model.lock();
    if (owner == nullptr)
        throw QIRNO_Exception("Mesh has no model to take the record layout from!");
    // The owner may be a different model as long as the minor versions agree. A mesh laid out for
    // version 2 under a version 3 header would lack a byte in its format record and shift
    // everything after it.
    if (owner->VersionMinor != model.VersionMinor)
        throw QIRNO_Exception("The model of " + which + " has minor version " + std::to_string(owner->VersionMinor) +
                              ", not the " + std::to_string(model.VersionMinor) + " being written!");
    // MaterialCount is capped by now, so an accepted index is below 65536 and fits its u32 field.
    if (!qirno::detail::model_material_index_is_valid(mesh.MaterialIndex, model.MaterialCount))
        throw QIRNO_Exception("Invalid material index " + std::to_string(mesh.MaterialIndex) + " in " + which +
                              ": the model has " + std::to_string(model.MaterialCount) + " materials!");
    const auto format = model.VersionMinor >= 2 ? mesh.effective_vertex_format() : model.VertexFormat;
    if (format == nullptr)
        throw QIRNO_Exception("Mesh has no vertex format to write!");
    if (model.VersionMinor >= 2 && !qirno::detail::primitive_type_is_valid(mesh.PrimitiveType))
        throw QIRNO_Exception("Invalid primitive type " + std::to_string(mesh.PrimitiveType) + " in " + which + "!");
    // before minor version 2 one record describes the vertices of every mesh
    if (model.VersionMinor < 2 && mesh.VertexFormat != nullptr &&
        mesh.VertexFormat->get_hash() != model.VertexFormat->get_hash())
        throw QIRNO_Exception("The vertex format " + std::to_string(mesh.VertexFormat->get_hash()) + " of " + which +
                              " differs from the model's " + std::to_string(model.VertexFormat->get_hash()) +
                              ", the only one files of minor version " + std::to_string(model.VersionMinor) + " hold!");
    // the record gains the second texture coordinates' byte in minor version 3
    if (model.VersionMinor < 3 && format->TextureCoords2)
        throw QIRNO_Exception("The vertex format " + std::to_string(format->get_hash()) + " of " + which +
                              " has second texture coordinates, which files of minor version " +
                              std::to_string(model.VersionMinor) + " cannot hold!");
    const auto stride = static_cast<std::int64_t>(format->get_byte_size());
    // Such a mesh is written with a vertex count of 0, so there are no bytes to check.
    if (mesh.VertexBuffer.is_none() || stride == 0)
        return;
    const std::int64_t bytes = gm::vertex_get_buffer_size(mesh.VertexBuffer);
    // The file stores the count but all the bytes follow it. With a stride of 36, 100 bytes would
    // be counted as 2 vertices, and the 28 left over would be read as the next record.
    if (bytes % stride != 0)
        throw QIRNO_Exception("The " + std::to_string(bytes) + " vertex bytes of " + which +
                              " are not a whole number of " + std::to_string(stride) + "-byte vertices!");
    if (bytes / stride > u32_max)
        throw QIRNO_Exception("The " + std::to_string(bytes / stride) + " vertices of " + which +
                              " are more than a file can hold!");
}

// Only reads the model and throws at the first broken rule. Null and range tests come before the
// loops that depend on them, so keep that order when adding a rule.
void check_writable(const QIRNO_Model& model) {
    if (model.VersionMajor != qirno::detail::model_major_supported)
        throw QIRNO_Exception("Invalid QIRNO major version " + std::to_string(model.VersionMajor) + "!");
    if (model.VersionMinor < 0 || model.VersionMinor > qirno::detail::model_minor_newest)
        throw QIRNO_Exception("Invalid QIRNO minor version " + std::to_string(model.VersionMinor) + "!");
    if (model.RootNode == nullptr)
        throw QIRNO_Exception("Model has no root node to write!");
    if (model.VersionMinor < 2 && model.VertexFormat == nullptr)
        throw QIRNO_Exception("Model has no vertex format to write!");
    if (model.Meshes.size() > qirno::detail::model_mesh_count_max)
        throw QIRNO_Exception("Invalid mesh count " + std::to_string(model.Meshes.size()) + ": a model holds at most " +
                              std::to_string(qirno::detail::model_mesh_count_max) + "!");
    // Each bone takes 8 reals: 3 bones need at least 24. A longer table passes, and its surplus is
    // not written. The sign is tested before the cast, which would turn a negative count into a
    // huge one.
    if (model.BoneCount < 0 || model.BoneCount > u32_max ||
        model.offset_array().size() < static_cast<std::size_t>(model.BoneCount) * 8)
        throw QIRNO_Exception("Bone count " + std::to_string(model.BoneCount) + " exceeds the offset table!");
    // Surplus names are allowed and left out of the file; too few would send the loop below past
    // the end.
    if (model.MaterialCount < 0 || model.MaterialNames.size() < static_cast<std::size_t>(model.MaterialCount))
        throw QIRNO_Exception("Material count " + std::to_string(model.MaterialCount) + " exceeds the material names!");
    if (model.MaterialCount > qirno::detail::model_material_count_max)
        throw QIRNO_Exception("Invalid material count " + std::to_string(model.MaterialCount) +
                              ": a model holds at most " + std::to_string(qirno::detail::model_material_count_max) +
                              "!");
    for (std::int64_t i = 0; i < model.MaterialCount; ++i) check_name(model.MaterialNames[i], "Material name");
    for (std::size_t i = 0; i < model.Meshes.size(); ++i) {
        if (model.Meshes[i] == nullptr)
            throw QIRNO_Exception("Mesh " + std::to_string(i) + " is empty!");
        check_mesh(model, *model.Meshes[i], i);
    }
    const std::int64_t nodes = check_tree(*model.RootNode, model.Meshes.size());
    // NodeCount is written as stored, ahead of the tree, so a stale value must not get through: a
    // root with two children needs exactly 3.
    if (model.NodeCount != nodes)
        throw QIRNO_Exception("Invalid node count " + std::to_string(model.NodeCount) + ": the tree holds " +
                              std::to_string(nodes) + " nodes!");
}

} // namespace

QIRNO_Resource& QIRNO_Model::to_buffer(gm::Buffer buffer) {
    check_writable(*this);
    gm::buffer_write(buffer, gm::buffer_string, magic_current);
    gm::buffer_write(buffer, gm::buffer_u8, VersionMajor);
    gm::buffer_write(buffer, gm::buffer_u8, VersionMinor);
    if (VersionMinor < 2)
        qirno::detail::qirno_vertex_format_save(*VertexFormat, buffer, VersionMinor);
    gm::buffer_write(buffer, gm::buffer_u32, static_cast<double>(Meshes.size()));
    for (const auto& mesh : Meshes) mesh->to_buffer(buffer);
    gm::buffer_write(buffer, gm::buffer_u32, static_cast<double>(NodeCount));
    RootNode->to_buffer(buffer);
    gm::buffer_write(buffer, gm::buffer_u32, static_cast<double>(BoneCount));
    for (std::int64_t i = 0; i < BoneCount; ++i) {
        // Nine values per bone, its index first: bone 2 is written as 2 followed by elements 16 to
        // 23 of the offset table.
        gm::buffer_write(buffer, gm::buffer_f32, static_cast<double>(i));
        for (std::size_t k = 0; k < 8; ++k) gm::buffer_write(buffer, gm::buffer_f32, offset_array()[i * 8 + k]);
    }
    gm::buffer_write(buffer, gm::buffer_u32, static_cast<double>(MaterialCount));
    for (std::int64_t i = 0; i < MaterialCount; ++i) gm::buffer_write(buffer, gm::buffer_string, MaterialNames[i]);
    return *this;
}

// The record grows with the version: material index and vertices at 0, the bounding box from 1,
// the vertex format and primitive type from 2.
QIRNO_Mesh& QIRNO_Mesh::to_buffer(gm::Buffer buffer) {
    const int minor = mesh_layout_minor(*this);
    const auto format = effective_vertex_format();
    if (minor >= 2 && format == nullptr)
        throw QIRNO_Exception("Mesh has no vertex format to write!");
    gm::buffer_write(buffer, gm::buffer_u32, static_cast<double>(MaterialIndex));
    if (minor >= 1) {
        write_vec3(buffer, BboxMin);
        write_vec3(buffer, BboxMax);
    }
    if (minor >= 2) {
        qirno::detail::qirno_vertex_format_save(*format, buffer, minor);
        gm::buffer_write(buffer, gm::buffer_u32, PrimitiveType);
    }
    // Below minor version 2 a missing format is no error here: the stride becomes 0 and the mesh
    // is written without vertices.
    const std::size_t stride = format ? static_cast<std::size_t>(format->get_byte_size()) : 0;
    if (VertexBuffer.is_none() || stride == 0) {
        // The count is written even when there are no vertices, since the record has no other sign
        // of an empty mesh.
        gm::buffer_write(buffer, gm::buffer_u32, 0.0);
        return *this;
    }
    // A temporary copy of the vertex bytes, packed with alignment 1; its owner frees it on return
    // and also when a later write throws.
    const gm::UniqueBuffer bytes(gm::buffer_create_from_vertex_buffer(VertexBuffer, gm::buffer_fixed, 1));
    const auto size = gm::buffer_get_size(bytes.get());
    gm::buffer_write(buffer, gm::buffer_u32, static_cast<double>(static_cast<std::size_t>(size) / stride));
    // one block, grown or refused as a typed write would be
    gm::buffer_copy(bytes.get(), 0, size, buffer, gm::buffer_tell(buffer));
    // The copy goes to an explicit offset and does not move the position; without this step the
    // next record would overwrite the vertices.
    gm::buffer_seek(buffer, gm::buffer_seek_relative, size);
    return *this;
}

// Depth counts from this node, not from the root of the tree it hangs in, so a subtree written
// alone gets the full depth allowance.
QIRNO_Node& QIRNO_Node::to_buffer(gm::Buffer buffer) {
    write_node_record(buffer, *this, 0);
    return *this;
}
