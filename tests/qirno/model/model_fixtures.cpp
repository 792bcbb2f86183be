/*
 * Builds the sample model file in a chosen version and moves bytes between vectors and engine
 * buffers for the model tests. canonical_model assembles the file from mesh and node records,
 * read_model and write_model pass bytes through the reader and writer, and VertexBufferProbe
 * compares the vertex buffer ids before and after. The tests check literal values from
 * canonical_model, so a change there has to be repeated in them.
 */
#include "model_fixtures.hpp"

#include "qirno/startup.hpp"
#include "support/id_probe.hpp"

#include <cstring>

namespace qirno_test {

// The bytes are copied straight into the buffer's memory, which leaves the position at 0, where
// reading starts. The caller has to delete the buffer.
gm::Buffer buffer_of(const std::vector<std::uint8_t>& bytes) {
    const gm::Buffer buffer = gm::buffer_create(static_cast<std::int64_t>(bytes.size()), gm::buffer_fixed, 1);
    if (!bytes.empty())
        std::memcpy(gm::buffer_get_address(buffer), bytes.data(), bytes.size());
    return buffer;
}

std::vector<std::uint8_t> written_bytes(gm::Buffer buffer) {
    const auto bytes = gm::buffer_get_bytes(buffer);
    // The buffer may be larger than what was written, so the copy ends at the current position.
    return std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + gm::buffer_tell(buffer));
}

namespace {

// Box, format and primitive type appear only from their minor on, in the order the reader expects.
void mesh_record(ModelBytes& b, int minor, std::uint32_t material, int hash, std::uint32_t count, std::uint8_t seed) {
    b.u32(material);
    if (minor >= 1)
        b.f32(-1).f32(-2).f32(-3).f32(1).f32(2).f32(3);
    if (minor >= 2)
        b.format_record(hash, minor).u32(4);
    b.u32(count).raw(vertex_pattern(count, vertex_stride(hash), seed));
}

void node_head(ModelBytes& b, const char* name, float index, bool bone, float tx) {
    const float transform[8] = {0, 0, 0, 1, tx, 0, 0, 0};
    b.str(name).f32(index).boolean(bone).dual_quaternion(transform);
}

} // namespace

ModelBytes canonical_model(int minor, bool legacy) {
    ModelBytes b;
    if (legacy)
        b.legacy_header();
    else
        b.header(minor);
    const int staticHash = 39;
    // Before minor 2 there is one format for the whole file, so the skinned mesh takes the static
    // one.
    const int skinnedHash = minor >= 2 ? 103 : staticHash;
    if (minor < 2)
        b.format_record(staticHash, minor);
    b.u32(2);
    mesh_record(b, minor, 1, staticHash, canonical_vertices_static, 10);
    mesh_record(b, minor, 0, skinnedHash, canonical_vertices_skinned, 90);
    b.u32(4); // node count
    node_head(b, "root", 0, false, 0);
    b.u32(0).u32(2);
    node_head(b, "body", 1, false, 0.5f);
    // After its head a node lists its mesh count, the mesh indices and its child count: here one
    // mesh, index 0, one child.
    b.u32(1).u32(0).u32(1);
    node_head(b, "hand", 2, true, 1.5f);
    b.u32(1).u32(1).u32(0);
    node_head(b, "empty", 3, false, 2.5f);
    b.u32(0).u32(0);
    b.u32(2); // bones
    for (int i = 0; i < 2; ++i) {
        b.f32(static_cast<float>(i));
        for (int k = 0; k < 8; ++k) b.f32(static_cast<float>(i * 10 + k));
    }
    b.u32(2).str("skin").str("cloth");
    return b;
}

std::shared_ptr<QIRNO_Model> read_model(const std::vector<std::uint8_t>& bytes) {
    // The owning wrapper frees the buffer even when from_buffer throws.
    const gm::UniqueBuffer buffer(buffer_of(bytes));
    auto model = std::make_shared<QIRNO_Model>();
    model->from_buffer(buffer.get());
    return model;
}

std::vector<std::uint8_t> write_model(QIRNO_Model& model) {
    const gm::Buffer buffer = gm::buffer_create(1, gm::buffer_grow, 1);
    model.to_buffer(buffer);
    auto bytes = written_bytes(buffer);
    gm::buffer_delete(buffer);
    return bytes;
}

VertexBufferProbe::VertexBufferProbe() {
    // the library's own buffers (the debug lines') are made at start-up, not
    // by the read being probed
    qirno_startup();
    before_ = gm::detail::vertex_buffer_ids();
}

int VertexBufferProbe::live_since() const { return count_new_ids(before_, gm::detail::vertex_buffer_ids()); }

} // namespace qirno_test
