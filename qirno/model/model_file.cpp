// The model file's reader: models, mesh records and node records.

#include "qirno/model/model.hpp"
#include "qirno/model/model_file.hpp"
#include "qirno/model/model_reader.hpp"

#include "qirno/core/exception.hpp"
#include "qirno/model/byte_reader.hpp"
#include "qirno/model/vertex_format_record.hpp"

#include "engine/core/value.hpp"
#include "engine/gpu/vertex_buffer.hpp"

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

using qirno::detail::ByteReader;
using qirno::detail::VertexBlock;

namespace {

// Files with this magic carry a minor version byte after the major one.
constexpr const char* magic_current = "QIRNO";
// Files with this magic have no minor version byte and are read as minor version 0.
constexpr const char* magic_legacy = "qirno";

// Smallest possible records, so that a count can be checked against the
// bytes left before anything is allocated for it.
constexpr std::size_t node_record_min = 1 + 4 + 1 + 32 + 4 + 4;
// One bone index and the eight floats of its dual quaternion: 4 + 32 bytes.
constexpr std::size_t bone_entry_size = 36;
// Adds up the fixed parts of a mesh record: material index and vertex count make 8 bytes, the six
// bounding box floats bring it to 32 from minor version 1, and version 2 adds the format record
// and primitive type. Vertices are left out because a mesh may have none. It must stay in step
// with read_mesh_record: too large a sum would refuse valid files of small meshes.
std::size_t mesh_record_min(int minor) {
    std::size_t size = 4 + 4;
    if (minor >= 1)
        size += 24;
    if (minor >= 2)
        size += qirno::detail::vertex_format_record_size(minor) + 4;
    return size;
}

std::string number_text(double value) { return gm::string(gm::Value(value)); }

// Dividing the bytes left, instead of multiplying the count, keeps a huge count from overflowing.
// With 100 bytes left and 36 a record, 2 passes and 3 is refused. Records may be longer than the
// minimum, so passing here does not replace the checks made while reading them. A minimum of 0
// skips the test and the division.
void check_count(std::uint32_t count, std::size_t recordMin, const ByteReader& reader, const char* what) {
    if (recordMin != 0 && count > reader.remaining() / recordMin)
        throw QIRNO_Exception("Invalid " + std::string(what) + " " + std::to_string(count) +
                              ": the data holds at most " + std::to_string(reader.remaining() / recordMin) + "!");
}

// Limits a count whatever the size of the data, since a large file of tiny records could pass
// check_count with a very high one.
void check_cap(std::uint32_t count, std::uint32_t cap, const char* what) {
    if (count > cap)
        throw QIRNO_Exception("Invalid " + std::string(what) + " " + std::to_string(count) +
                              ": a model holds at most " + std::to_string(cap) + "!");
}

// The reader starts at the buffer's current position but counts from the buffer's start, so
// callers can seek to reader.position() when done.
ByteReader reader_at(gm::Buffer buffer) {
    const auto bytes = gm::buffer_get_bytes(buffer);
    const auto position = static_cast<std::size_t>(gm::buffer_tell(buffer));
    return ByteReader(bytes.data(), bytes.size(), position);
}

// One statement per float, because the order of the reads is the order in the file; as arguments
// of a single call they could be evaluated in another order.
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

// Reads a mesh record into `mesh`, except its vertices: where they lie comes
// back to the caller, who makes the vertex buffer once everything else read
// has passed. `fallback` is the model-wide format of files before minor
// version 2.
VertexBlock read_mesh_record(ByteReader& reader, QIRNO_Mesh& mesh, int minor,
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
    // Before minor version 2 the record names neither format nor primitive type: the mesh keeps
    // its own, and the fallback serves only a mesh without a format.
    std::shared_ptr<QIRNO_VertexFormat> format = mesh.VertexFormat ? mesh.VertexFormat : fallback;
    int primitive = mesh.PrimitiveType;
    if (minor >= 2) {
        format = qirno::detail::vertex_format_record_read(reader, minor);
        const std::uint32_t type = reader.u32("mesh primitive type");
        // Tested before the cast to int, so that a code too large for int cannot turn into a valid
        // one.
        if (!qirno::detail::primitive_type_is_valid(type))
            throw QIRNO_Exception("Invalid primitive type " + std::to_string(type) + "!");
        primitive = static_cast<int>(type);
    }
    if (format == nullptr)
        throw QIRNO_Exception("Mesh has no vertex format!");
    const std::uint32_t count = reader.u32("mesh vertex count");
    const auto stride = static_cast<std::size_t>(format->get_byte_size());
    VertexBlock block;
    block.format = format->Raw;
    // Taken right after the count, so this is where the first vertex byte lies.
    block.offset = reader.position();
    block.stride = stride;
    // a format without attributes stores no vertex bytes, so a count there
    // could not be written back
    if (count > 0 && stride == 0)
        throw QIRNO_Exception("Invalid vertex count " + std::to_string(count) +
                              ": the mesh's vertex format has no attribute!");
    if (count > 0) {
        // With 100 bytes left and a stride of 24, four vertices fit and five are refused. Passing
        // this also keeps count * stride below from overflowing, as the product is at most the
        // bytes left.
        if (count > reader.remaining() / stride)
            throw QIRNO_Exception("Invalid vertex count " + std::to_string(count) + ": the data holds " +
                                  std::to_string(reader.remaining() / stride) + " vertices of " +
                                  std::to_string(stride) + " bytes!");
        // A streaming reader hands the vertex bytes over now, in the block itself; otherwise they
        // are only stepped over, and the offset tells the caller where to copy them from.
        if (reader.streams())
            block.bytes = reader.take(count * stride, "mesh vertices");
        else
            reader.skip(count * stride, "mesh vertices");
        block.count = count;
    }
    // Set only after the last check, so a refused record leaves the mesh's format and primitive
    // type as they were.
    mesh.VertexFormat = format;
    mesh.PrimitiveType = primitive;
    return block;
}

// Vertex buffers copied out of the bytes the reader runs over.
std::vector<gm::UniqueVertexBuffer> copy_vertices(const ByteReader& reader, const std::vector<VertexBlock>& blocks) {
    // One entry per block, in the same order; a block without vertices leaves its entry empty. If
    // making one buffer throws, those already made are freed with this vector.
    std::vector<gm::UniqueVertexBuffer> made(blocks.size());
    for (std::size_t i = 0; i < blocks.size(); ++i)
        if (blocks[i].size() > 0)
            made[i].reset(gm::detail::vertex_buffer_create_from_bytes(
                std::span<const std::uint8_t>(reader.data() + blocks[i].offset, blocks[i].size()), blocks[i].format));
    return made;
}

// Gives the mesh its new vertex buffer, deleting the one it had.
void replace_vertices(QIRNO_Mesh& mesh, gm::UniqueVertexBuffer vertices) {
    if (!mesh.VertexBuffer.is_none())
        gm::vertex_delete_buffer(mesh.VertexBuffer);
    // release() passes ownership to the mesh; otherwise the handle would be deleted when
    // `vertices` goes out of scope.
    mesh.VertexBuffer = vertices.release();
}

// Shared by the whole recursion over one tree: the limit for mesh indices, and the running number
// of nodes read, which the model reader compares with the declared node count.
struct NodeReadState {
    std::size_t meshCount = 0;
    std::size_t nodesRead = 0;
};

// Reads a node's own fields and mesh indices, then each child with its whole subtree before the
// next child. The first node has depth 0 and depths up to model_node_depth_max are accepted, which
// bounds the recursion whatever the file holds.
void read_node_record(ByteReader& reader, QIRNO_Node& node, int depth, NodeReadState& state) {
    if (depth > qirno::detail::model_node_depth_max)
        throw QIRNO_Exception("Node tree nested deeper than " + std::to_string(qirno::detail::model_node_depth_max) +
                              " levels!");
    ++state.nodesRead;
    node.Name = reader.string("node name");
    node.Index = reader.f32("node index");
    node.IsBone = reader.boolean("node bone flag");
    // The record stores no visibility, so a node that is read again becomes visible.
    node.Visible = true;
    read_dual_quaternion(reader, node.Transform);

    const std::uint32_t meshCount = reader.u32("node mesh count");
    // An index takes 4 bytes, so the list is sized only once the data is known to be long enough
    // for it.
    check_count(meshCount, 4, reader, "node mesh count");
    node.Meshes.assign(meshCount, 0);
    if (meshCount > 0)
        node.set_renderable();
    for (auto& entry : node.Meshes) {
        const std::uint32_t index = reader.u32("node mesh index");
        // The highest valid index is one below the mesh count; in a model without meshes every
        // index is refused.
        if (index >= state.meshCount)
            throw QIRNO_Exception("Invalid mesh index " + std::to_string(index) + " in node \"" + node.Name +
                                  "\": the model has " + std::to_string(state.meshCount) + " meshes!");
        entry = index;
    }

    const std::uint32_t childCount = reader.u32("node child count");
    check_count(childCount, node_record_min, reader, "node child count");
    // Reading replaces the children a node had instead of adding to them.
    node.Children.clear();
    for (std::uint32_t i = 0; i < childCount; ++i) {
        auto child = std::make_shared<QIRNO_Node>(node.Model);
        // attached before it reads, so its set_renderable reaches the root
        node.add_child(child);
        read_node_record(reader, *child, depth + 1, state);
    }
}

// The magic: a terminated string at the start. Anything else, a text file
// without a 0 byte among them, is not a model file.
std::string read_magic(ByteReader& reader) {
    try {
        return reader.string("magic");
    } catch (const QIRNO_Exception&) {
        throw QIRNO_Exception("Buffer does not contain a QIRNO!");
    }
}

// The layout of a mesh record depends on its model's minor version, so a mesh whose model is gone
// or was never set cannot be read on its own.
int mesh_layout_minor(const QIRNO_Mesh& mesh) {
    const auto model = mesh.Model.lock();
    if (model == nullptr)
        throw QIRNO_Exception("Mesh has no model to take the record layout from!");
    return model->VersionMinor;
}

} // namespace

// Parses the whole file into locals and touches the model only in the commit at the end, so a
// failed check leaves it as it was. The order is fixed by the file: header, the model-wide format
// before minor version 2, meshes, node count and tree, bones, materials. `makeVertices` must
// return one buffer per block in the same order, since buffers are matched to meshes by position.
void qirno::detail::read_model_file(QIRNO_Model& model, ByteReader& reader, const VertexBlockMaker& makeVertices) {
    // meshes and nodes point back at the model through weak references, which
    // only a model owned by a shared pointer can give
    const std::weak_ptr<QIRNO_Model> self = std::static_pointer_cast<QIRNO_Model>(model.weak_from_this().lock());
    if (self.expired())
        throw QIRNO_Exception("A QIRNO_Model must be made with std::make_shared before it reads a file!");

    // header: the versions are the model's only once the whole file passed,
    // so that a refused file never changes what a later save writes
    const std::string magic = read_magic(reader);
    if (magic != magic_current && magic != magic_legacy)
        throw QIRNO_Exception("Buffer does not contain a QIRNO!");
    const int major = reader.u8("major version");
    if (major != model_major_supported)
        throw QIRNO_Exception("Invalid QIRNO major version " + std::to_string(major) + "!");
    // Reading a minor version after the legacy magic would shift every later field by one byte.
    const int minor = magic == magic_current ? reader.u8("minor version") : 0;
    if (minor > model_minor_newest)
        throw QIRNO_Exception("Invalid QIRNO minor version " + std::to_string(minor) + "!");

    // From minor version 2 on this is a mere fallback, as each mesh record brings its own format,
    // and the commit then leaves the model's format alone.
    std::shared_ptr<QIRNO_VertexFormat> modelFormat = model.VertexFormat;
    if (minor < 2)
        modelFormat = vertex_format_record_read(reader, minor);

    // meshes
    const std::uint32_t meshCount = reader.u32("mesh count");
    check_count(meshCount, mesh_record_min(minor), reader, "mesh count");
    check_cap(meshCount, model_mesh_count_max, "mesh count");
    std::vector<std::shared_ptr<QIRNO_Mesh>> meshes(meshCount);
    std::vector<VertexBlock> blocks(meshCount);
    for (std::size_t i = 0; i < meshes.size(); ++i) {
        meshes[i] = std::make_shared<QIRNO_Mesh>(modelFormat, self);
        blocks[i] = read_mesh_record(reader, *meshes[i], minor, modelFormat);
    }

    // node tree; later readers size their per-node arrays from the count, so
    // it must be the count of the nodes there are
    const std::uint32_t nodeCount = reader.u32("node count");
    auto root = std::make_shared<QIRNO_Node>(self);
    NodeReadState nodes{meshCount, 0};
    read_node_record(reader, *root, 0, nodes);
    if (nodeCount != nodes.nodesRead)
        throw QIRNO_Exception("Invalid node count " + std::to_string(nodeCount) + ": the tree holds " +
                              std::to_string(nodes.nodesRead) + " nodes!");

    // bone offsets: the bones are the indices 0 to the bone count - 1; an
    // entry past them is read by nothing and could not be written back
    const std::uint32_t boneCount = reader.u32("bone count");
    check_count(boneCount, bone_entry_size, reader, "bone count");
    // Starts from the model's present offsets, so a file without bones leaves them in place, while
    // a file with bones replaces the whole array.
    std::vector<double> offsets = model.offset_array();
    if (boneCount > 0) {
        // The count is widened before the multiplication. Entries may come in any order: an index
        // without an entry keeps eight zeros, and a repeated index overwrites the earlier entry.
        offsets.assign(std::size_t(boneCount) * 8, 0.0);
        for (std::uint32_t i = 0; i < boneCount; ++i) {
            const double index = reader.f32("bone index");
            // The negated range also refuses a NaN, for which both comparisons are false. With
            // three bones, 2 passes while 3, -1 and 1.5 do not. The cast below relies on this.
            if (!(index >= 0 && index < static_cast<double>(boneCount)) || std::floor(index) != index)
                throw QIRNO_Exception("Invalid bone index " + number_text(index) + ": the model has " +
                                      std::to_string(boneCount) + " bones!");
            // Bone 2, for example, starts at element 16 and fills 16 to 23.
            const std::size_t base = static_cast<std::size_t>(index) * 8;
            for (std::size_t k = 0; k < 8; ++k) offsets[base + k] = reader.f32("bone transform");
        }
    }

    // material slots
    const std::uint32_t materialCount = reader.u32("material count");
    // An empty name still takes its terminating 0 byte, hence at least 1 byte a slot.
    check_count(materialCount, 1, reader, "material count");
    check_cap(materialCount, model_material_count_max, "material count");
    // As with the bones, a file without materials keeps the old names and materials. MaterialCount
    // still becomes 0, and since the lookups by name are bounded by it, they then find none.
    std::vector<std::string> names = model.MaterialNames;
    std::vector<std::shared_ptr<QIRNO_Material>> materials = model.Materials;
    if (materialCount > 0) {
        names.clear();
        names.reserve(materialCount);
        for (std::uint32_t i = 0; i < materialCount; ++i) names.push_back(reader.string("material name"));
        // The default material is asked for once, and all slots share the result, which is null
        // without a registered hook.
        materials.assign(materialCount, qirno_material_default());
    }
    // Mesh records come before the material count in the file, so their material indices can be
    // checked only now.
    for (std::size_t i = 0; i < meshes.size(); ++i)
        if (!model_material_index_is_valid(meshes[i]->MaterialIndex, materialCount))
            throw QIRNO_Exception("Invalid material index " + std::to_string(meshes[i]->MaterialIndex) + " in mesh " +
                                  std::to_string(i) + ": the model has " + std::to_string(materialCount) +
                                  " materials!");

    // commit
    std::vector<gm::UniqueVertexBuffer> vertices = makeVertices(blocks);
    // The vertex buffers above were made while the model was still untouched, so a failure there
    // loses only locals. Here each one passes to its new mesh, before the old meshes are
    // destroyed.
    for (std::size_t i = 0; i < meshes.size(); ++i) replace_vertices(*meshes[i], std::move(vertices[i]));
    model.VersionMajor = major;
    model.VersionMinor = minor;
    if (minor < 2)
        model.VertexFormat = modelFormat;
    for (auto& old : model.Meshes) old->destroy();
    model.Meshes = std::move(meshes);
    model.NodeCount = nodeCount;
    model.RootNode = std::move(root);
    model.BoneCount = boneCount;
    model.offset_array() = std::move(offsets);
    model.MaterialCount = materialCount;
    model.MaterialNames = std::move(names);
    model.Materials = std::move(materials);
    model.IsLoaded = true;
}

QIRNO_Resource& QIRNO_Model::from_buffer(gm::Buffer buffer) {
    ByteReader reader = reader_at(buffer);
    // Reading moves only the reader, so the engine buffer is brought to the place where it
    // stopped, both after a full read and after a refused file.
    const auto finish = [&] {
        gm::buffer_seek(buffer, gm::buffer_seek_start, static_cast<std::int64_t>(reader.position()));
    };
    try {
        qirno::detail::read_model_file(
            *this, reader, [&](const std::vector<VertexBlock>& blocks) { return copy_vertices(reader, blocks); });
    } catch (const QIRNO_Exception&) {
        finish();
        // Rethrows the same exception, so the caller gets the message that names the fault.
        throw;
    }
    finish();
    return *this;
}

QIRNO_Mesh& QIRNO_Mesh::from_buffer(gm::Buffer buffer) {
    // Throws when there is no model, before anything is read and before the model's format is used
    // below.
    const int minor = mesh_layout_minor(*this);
    const auto model = Model.lock();
    ByteReader reader = reader_at(buffer);
    std::vector<VertexBlock> blocks;
    blocks.push_back(read_mesh_record(reader, *this, minor, model->VertexFormat));
    // Made before the old vertex buffer is deleted, so if this throws the mesh still holds its
    // earlier one.
    auto vertices = copy_vertices(reader, blocks);
    replace_vertices(*this, std::move(vertices.front()));
    gm::buffer_seek(buffer, gm::buffer_seek_start, static_cast<std::int64_t>(reader.position()));
    return *this;
}

QIRNO_Node& QIRNO_Node::from_buffer(gm::Buffer buffer) {
    ByteReader reader = reader_at(buffer);
    // a node read on its own has no model meshes to check its indices against
    NodeReadState state{std::numeric_limits<std::size_t>::max(), 0};
    // Depth starts at 0 here even when the node sits deep in a larger tree, and nodesRead goes
    // unused, as a lone record has no declared node count to compare it with.
    read_node_record(reader, *this, 0, state);
    gm::buffer_seek(buffer, gm::buffer_seek_start, static_cast<std::int64_t>(reader.position()));
    return *this;
}
