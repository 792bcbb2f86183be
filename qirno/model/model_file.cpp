// The model file: reading and writing models, mesh records and node records.

#include "qirno/model/model.hpp"
#include "qirno/model/model_file.hpp"

#include "qirno/core/exception.hpp"
#include "qirno/model/byte_reader.hpp"
#include "qirno/model/vertex_format_record.hpp"

#include "engine/core/value.hpp"
#include "engine/gpu/vertex_buffer.hpp"

#include <cmath>
#include <cstring>
#include <limits>
#include <span>
#include <string>

using qirno::detail::ByteReader;

namespace {

constexpr const char* magic_current = "QIRNO";
constexpr const char* magic_legacy = "qirno";
constexpr int major_supported = 3;
constexpr int minor_newest = 4;

// Smallest possible records, so that a count can be checked against the
// bytes left before anything is allocated for it.
constexpr std::size_t node_record_min = 1 + 4 + 1 + 32 + 4 + 4;
constexpr std::size_t bone_entry_size = 36;
std::size_t mesh_record_min(int minor) {
    std::size_t size = 4 + 4;
    if (minor >= 1)
        size += 24;
    if (minor >= 2)
        size += qirno::detail::vertex_format_record_size(minor) + 4;
    return size;
}

std::string number_text(double value) { return gm::string(gm::Value(value)); }

void check_count(std::uint32_t count, std::size_t recordMin, const ByteReader& reader, const char* what) {
    if (recordMin != 0 && count > reader.remaining() / recordMin)
        throw QIRNO_Exception("Invalid " + std::string(what) + " " + std::to_string(count) +
                              ": the data holds at most " + std::to_string(reader.remaining() / recordMin) + "!");
}

ByteReader reader_at(gm::Buffer buffer) {
    const auto bytes = gm::buffer_get_bytes(buffer);
    const auto position = static_cast<std::size_t>(gm::buffer_tell(buffer));
    return ByteReader(bytes.data(), bytes.size(), position);
}

void read_dual_quaternion(ByteReader& reader, QIRNO_DualQuaternion& dq) {
    dq.Real.X = reader.f32("transform");
    dq.Real.Y = reader.f32("transform");
    dq.Real.Z = reader.f32("transform");
    dq.Real.W = reader.f32("transform");
    dq.Dual.X = reader.f32("transform");
    dq.Dual.Y = reader.f32("transform");
    dq.Dual.Z = reader.f32("transform");
    dq.Dual.W = reader.f32("transform");
}

void write_dual_quaternion(gm::Buffer buffer, const QIRNO_DualQuaternion& dq) {
    for (double v : {dq.Real.X, dq.Real.Y, dq.Real.Z, dq.Real.W, dq.Dual.X, dq.Dual.Y, dq.Dual.Z, dq.Dual.W})
        gm::buffer_write(buffer, gm::buffer_f32, v);
}

void write_vec3(gm::Buffer buffer, const std::optional<QIRNO_Vec3>& v) {
    // a mesh built in memory may have no box; zeros keep the record readable
    const QIRNO_Vec3 value = v.value_or(QIRNO_Vec3());
    gm::buffer_write(buffer, gm::buffer_f32, value.X);
    gm::buffer_write(buffer, gm::buffer_f32, value.Y);
    gm::buffer_write(buffer, gm::buffer_f32, value.Z);
}

// Reads a mesh record into `mesh`, except its vertices: the new vertex buffer
// (none for a mesh without vertices) comes back to the caller, who stores it
// in the mesh once everything else read has passed. `fallback` is the
// model-wide format of files before minor version 2.
gm::UniqueVertexBuffer read_mesh_record(ByteReader& reader, gm::Buffer buffer, QIRNO_Mesh& mesh, int minor,
                                        const std::shared_ptr<QIRNO_VertexFormat>& fallback) {
    mesh.MaterialIndex = reader.u32("mesh material index");
    if (minor >= 1) {
        QIRNO_Vec3 min, max;
        min.X = reader.f32("mesh bounding box");
        min.Y = reader.f32("mesh bounding box");
        min.Z = reader.f32("mesh bounding box");
        max.X = reader.f32("mesh bounding box");
        max.Y = reader.f32("mesh bounding box");
        max.Z = reader.f32("mesh bounding box");
        mesh.BboxMin = min;
        mesh.BboxMax = max;
    }
    std::shared_ptr<QIRNO_VertexFormat> format = mesh.VertexFormat ? mesh.VertexFormat : fallback;
    int primitive = mesh.PrimitiveType;
    if (minor >= 2) {
        format = qirno::detail::vertex_format_record_read(reader, minor);
        const std::uint32_t type = reader.u32("mesh primitive type");
        if (!qirno::detail::primitive_type_is_valid(type))
            throw QIRNO_Exception("Invalid primitive type " + std::to_string(type) + "!");
        primitive = static_cast<int>(type);
    }
    if (format == nullptr)
        throw QIRNO_Exception("Mesh has no vertex format!");
    const std::uint32_t count = reader.u32("mesh vertex count");
    const auto stride = static_cast<std::size_t>(format->get_byte_size());
    gm::UniqueVertexBuffer vertices;
    if (count > 0 && stride > 0) {
        if (count > reader.remaining() / stride)
            throw QIRNO_Exception("Invalid vertex count " + std::to_string(count) + ": the data holds " +
                                  std::to_string(reader.remaining() / stride) + " vertices of " +
                                  std::to_string(stride) + " bytes!");
        const std::size_t offset = reader.position();
        reader.skip(count * stride, "mesh vertices");
        vertices.reset(
            gm::vertex_create_buffer_from_buffer_ext(buffer, format->Raw, static_cast<std::int64_t>(offset), count));
    }
    mesh.VertexFormat = format;
    mesh.PrimitiveType = primitive;
    return vertices;
}

// Gives the mesh its new vertex buffer, deleting the one it had.
void replace_vertices(QIRNO_Mesh& mesh, gm::UniqueVertexBuffer vertices) {
    if (!mesh.VertexBuffer.is_none())
        gm::vertex_delete_buffer(mesh.VertexBuffer);
    mesh.VertexBuffer = vertices.release();
}

struct NodeReadState {
    std::size_t meshCount = 0;
    std::size_t nodesRead = 0;
};

void read_node_record(ByteReader& reader, QIRNO_Node& node, int depth, NodeReadState& state) {
    if (depth > qirno::detail::model_node_depth_max)
        throw QIRNO_Exception("Node tree nested deeper than " + std::to_string(qirno::detail::model_node_depth_max) +
                              " levels!");
    ++state.nodesRead;
    node.Name = reader.string("node name");
    node.Index = reader.f32("node index");
    node.IsBone = reader.boolean("node bone flag");
    node.Visible = true;
    read_dual_quaternion(reader, node.Transform);

    const std::uint32_t meshCount = reader.u32("node mesh count");
    check_count(meshCount, 4, reader, "node mesh count");
    node.Meshes.assign(meshCount, 0);
    if (meshCount > 0)
        node.set_renderable();
    for (auto& entry : node.Meshes) {
        const std::uint32_t index = reader.u32("node mesh index");
        if (index >= state.meshCount)
            throw QIRNO_Exception("Invalid mesh index " + std::to_string(index) + " in node \"" + node.Name +
                                  "\": the model has " + std::to_string(state.meshCount) + " meshes!");
        entry = index;
    }

    const std::uint32_t childCount = reader.u32("node child count");
    check_count(childCount, node_record_min, reader, "node child count");
    node.Children.clear();
    for (std::uint32_t i = 0; i < childCount; ++i) {
        auto child = std::make_shared<QIRNO_Node>(node.Model);
        // attached before it reads, so its set_renderable reaches the root
        node.add_child(child);
        read_node_record(reader, *child, depth + 1, state);
    }
}

void write_node_record(gm::Buffer buffer, const QIRNO_Node& node, int depth) {
    if (depth > qirno::detail::model_node_depth_max)
        throw QIRNO_Exception("Node tree nested deeper than " + std::to_string(qirno::detail::model_node_depth_max) +
                              " levels!");
    gm::buffer_write(buffer, gm::buffer_string, node.Name);
    gm::buffer_write(buffer, gm::buffer_f32, node.Index);
    gm::buffer_write(buffer, gm::buffer_bool, node.IsBone ? 1.0 : 0.0);
    write_dual_quaternion(buffer, node.Transform);
    gm::buffer_write(buffer, gm::buffer_u32, static_cast<double>(node.Meshes.size()));
    for (auto index : node.Meshes) gm::buffer_write(buffer, gm::buffer_u32, static_cast<double>(index));
    gm::buffer_write(buffer, gm::buffer_u32, static_cast<double>(node.Children.size()));
    for (const auto& child : node.Children) write_node_record(buffer, *child, depth + 1);
}

int mesh_layout_minor(const QIRNO_Mesh& mesh) {
    const auto model = mesh.Model.lock();
    if (model == nullptr)
        throw QIRNO_Exception("Mesh has no model to take the record layout from!");
    return model->VersionMinor;
}

} // namespace

QIRNO_Resource& QIRNO_Model::from_buffer(gm::Buffer buffer) {
    ByteReader reader = reader_at(buffer);
    const auto finish = [&] {
        gm::buffer_seek(buffer, gm::buffer_seek_start, static_cast<std::int64_t>(reader.position()));
    };

    // header
    const std::string magic = reader.string("magic");
    if (magic != magic_current && magic != magic_legacy) {
        finish();
        throw QIRNO_Exception("Buffer does not contain a QIRNO!");
    }
    VersionMajor = reader.u8("major version");
    if (VersionMajor != major_supported) {
        finish();
        throw QIRNO_Exception("Invalid QIRNO major version " + std::to_string(VersionMajor) + "!");
    }
    if (magic == magic_current) {
        VersionMinor = reader.u8("minor version");
        if (VersionMinor > minor_newest) {
            finish();
            throw QIRNO_Exception("Invalid QIRNO minor version " + std::to_string(VersionMinor) + "!");
        }
    } else {
        VersionMinor = 0;
    }
    const int minor = VersionMinor;
    const std::weak_ptr<QIRNO_Model> self = std::static_pointer_cast<QIRNO_Model>(weak_from_this().lock());

    std::shared_ptr<QIRNO_VertexFormat> modelFormat = VertexFormat;
    if (minor < 2)
        modelFormat = qirno::detail::vertex_format_record_read(reader, minor);

    // meshes
    const std::uint32_t meshCount = reader.u32("mesh count");
    check_count(meshCount, mesh_record_min(minor), reader, "mesh count");
    // the vertex buffers stay owned here until the commit, so a read that
    // fails later deletes them
    std::vector<std::shared_ptr<QIRNO_Mesh>> meshes(meshCount);
    std::vector<gm::UniqueVertexBuffer> vertices(meshCount);
    for (std::size_t i = 0; i < meshes.size(); ++i) {
        meshes[i] = std::make_shared<QIRNO_Mesh>(modelFormat, self);
        vertices[i] = read_mesh_record(reader, buffer, *meshes[i], minor, modelFormat);
    }

    // node tree
    const std::uint32_t nodeCount = reader.u32("node count");
    auto root = std::make_shared<QIRNO_Node>(self);
    NodeReadState nodes{meshCount, 0};
    read_node_record(reader, *root, 0, nodes);

    // bone offsets: an entry may name an index past the bone count, which
    // enlarges the table, but never past the nodes the file holds
    const std::uint32_t boneCount = reader.u32("bone count");
    check_count(boneCount, bone_entry_size, reader, "bone count");
    std::vector<double> offsets = offsetArray_;
    if (boneCount > 0) {
        offsets.assign(std::size_t(boneCount) * 8, 0.0);
        const double indexLimit = static_cast<double>(std::max<std::size_t>(boneCount, nodes.nodesRead));
        for (std::uint32_t i = 0; i < boneCount; ++i) {
            const double index = reader.f32("bone index");
            if (!(index >= 0 && index < indexLimit) || std::floor(index) != index)
                throw QIRNO_Exception("Invalid bone index " + number_text(index) + "!");
            const std::size_t base = static_cast<std::size_t>(index) * 8;
            if (base + 8 > offsets.size())
                offsets.resize(base + 8, 0.0);
            for (std::size_t k = 0; k < 8; ++k) offsets[base + k] = reader.f32("bone transform");
        }
    }

    // material slots
    const std::uint32_t materialCount = reader.u32("material count");
    check_count(materialCount, 1, reader, "material count");
    std::vector<std::string> names = MaterialNames;
    std::vector<std::shared_ptr<QIRNO_Material>> materials = Materials;
    if (materialCount > 0) {
        names.clear();
        names.reserve(materialCount);
        for (std::uint32_t i = 0; i < materialCount; ++i) names.push_back(reader.string("material name"));
        materials.assign(materialCount, qirno::detail::qirno_material_default());
    }
    for (std::size_t i = 0; i < meshes.size(); ++i)
        if (meshes[i]->MaterialIndex >= static_cast<std::int64_t>(materialCount))
            throw QIRNO_Exception("Invalid material index " + std::to_string(meshes[i]->MaterialIndex) + " in mesh " +
                                  std::to_string(i) + ": the model has " + std::to_string(materialCount) +
                                  " materials!");

    // commit
    for (std::size_t i = 0; i < meshes.size(); ++i) replace_vertices(*meshes[i], std::move(vertices[i]));
    if (minor < 2)
        VertexFormat = modelFormat;
    for (auto& old : Meshes) old->destroy();
    Meshes = std::move(meshes);
    NodeCount = nodeCount;
    RootNode = std::move(root);
    BoneCount = boneCount;
    offsetArray_ = std::move(offsets);
    MaterialCount = materialCount;
    MaterialNames = std::move(names);
    Materials = std::move(materials);
    finish();
    IsLoaded = true;
    return *this;
}

QIRNO_Resource& QIRNO_Model::to_buffer(gm::Buffer buffer) {
    if (RootNode == nullptr)
        throw QIRNO_Exception("Model has no root node to write!");
    if (VersionMinor < 2 && VertexFormat == nullptr)
        throw QIRNO_Exception("Model has no vertex format to write!");
    if (BoneCount < 0 || offsetArray_.size() < static_cast<std::size_t>(BoneCount) * 8)
        throw QIRNO_Exception("Bone count " + std::to_string(BoneCount) + " exceeds the offset table!");
    if (MaterialCount < 0 || MaterialNames.size() < static_cast<std::size_t>(MaterialCount))
        throw QIRNO_Exception("Material count " + std::to_string(MaterialCount) + " exceeds the material names!");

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
        gm::buffer_write(buffer, gm::buffer_f32, static_cast<double>(i));
        for (std::size_t k = 0; k < 8; ++k) gm::buffer_write(buffer, gm::buffer_f32, offsetArray_[i * 8 + k]);
    }
    gm::buffer_write(buffer, gm::buffer_u32, static_cast<double>(MaterialCount));
    for (std::int64_t i = 0; i < MaterialCount; ++i) gm::buffer_write(buffer, gm::buffer_string, MaterialNames[i]);
    return *this;
}

QIRNO_Mesh& QIRNO_Mesh::from_buffer(gm::Buffer buffer) {
    const int minor = mesh_layout_minor(*this);
    const auto model = Model.lock();
    ByteReader reader = reader_at(buffer);
    replace_vertices(*this, read_mesh_record(reader, buffer, *this, minor, model->VertexFormat));
    gm::buffer_seek(buffer, gm::buffer_seek_start, static_cast<std::int64_t>(reader.position()));
    return *this;
}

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
    const std::size_t stride = format ? static_cast<std::size_t>(format->get_byte_size()) : 0;
    if (VertexBuffer.is_none() || stride == 0) {
        gm::buffer_write(buffer, gm::buffer_u32, 0.0);
        return *this;
    }
    const gm::UniqueBuffer bytes(gm::buffer_create_from_vertex_buffer(VertexBuffer, gm::buffer_fixed, 1));
    const auto size = gm::buffer_get_size(bytes.get());
    gm::buffer_write(buffer, gm::buffer_u32, static_cast<double>(static_cast<std::size_t>(size) / stride));
    // one block, grown or refused as a typed write would be
    gm::buffer_copy(bytes.get(), 0, size, buffer, gm::buffer_tell(buffer));
    gm::buffer_seek(buffer, gm::buffer_seek_relative, size);
    return *this;
}

QIRNO_Node& QIRNO_Node::from_buffer(gm::Buffer buffer) {
    ByteReader reader = reader_at(buffer);
    // a node read on its own has no model meshes to check its indices against
    NodeReadState state{std::numeric_limits<std::size_t>::max(), 0};
    read_node_record(reader, *this, 0, state);
    gm::buffer_seek(buffer, gm::buffer_seek_start, static_cast<std::int64_t>(reader.position()));
    return *this;
}

QIRNO_Node& QIRNO_Node::to_buffer(gm::Buffer buffer) {
    write_node_record(buffer, *this, 0);
    return *this;
}
