#pragma once

// Model files built in code for the model tests, and helpers to read them.

#include "support/model_bytes.hpp"

#include "qirno/model/model.hpp"

#include "engine/core/buffer.hpp"
#include "engine/gpu/vertex_buffer.hpp"

#include <cstdint>
#include <memory>
#include <vector>

namespace qirno_test {

// A fixed buffer holding exactly `bytes`, position 0.
gm::Buffer buffer_of(const std::vector<std::uint8_t>& bytes);
// The buffer's bytes from 0 to its position: what a writer wrote.
std::vector<std::uint8_t> written_bytes(gm::Buffer buffer);

// A model file of the given minor version (or the legacy header) with:
//   meshes: 0 static (hash 39, 3 vertices, material 1),
//           1 skinned (hash 103 from minor 2 on, 2 vertices, material 0);
//           before minor 2 both share the static format;
//   nodes:  "root" (index 0) -> "body" (1, mesh 0) -> "hand" (2, bone, mesh 1)
//                            -> "empty" (3)
//   bones:  2 entries, 0 and 1, in ascending order;
//   materials: "skin", "cloth".
ModelBytes canonical_model(int minor, bool legacy = false);
constexpr int canonical_vertices_static = 3;
constexpr int canonical_vertices_skinned = 2;

// Reads `bytes` into a new model.
std::shared_ptr<QIRNO_Model> read_model(const std::vector<std::uint8_t>& bytes);
// Writes `model` into a new growing buffer and returns the bytes written.
std::vector<std::uint8_t> write_model(QIRNO_Model& model);

// Tells whether a read leaked vertex buffers: ids are never reused, so a
// buffer alive now whose id was not alive at the probe's making is new.
// Making a probe starts the library first.
class VertexBufferProbe {
public:
    VertexBufferProbe();
    // Vertex buffers made since construction that still exist.
    int live_since() const;

private:
    std::vector<std::int64_t> before_;
};

} // namespace qirno_test
