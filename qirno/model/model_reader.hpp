#pragma once

// The model file's reader, apart from where its bytes come from: a buffer in
// memory or a file read once.

#include "engine/gpu/vertex_buffer.hpp"
#include "engine/gpu/vertex_format.hpp"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

class QIRNO_Model;

namespace qirno::detail {

class ByteReader;

// The vertices of one mesh: `count` vertices of `stride` bytes at byte
// `offset` of the data being read, in the engine format `format`. A reader
// that streams has read them into `bytes` already.
struct VertexBlock {
    gm::VertexFormat format;
    std::size_t offset = 0;
    std::size_t count = 0;
    std::size_t stride = 0;
    gm::detail::VertexBytes bytes;
    std::size_t size() const { return count * stride; }
};

// Makes one vertex buffer per block, in order; none for a block of no bytes.
// Called once the whole file has passed every check and before anything of
// the model changes; it may take the blocks' bytes.
using VertexBlockMaker = std::function<std::vector<gm::UniqueVertexBuffer>(std::vector<VertexBlock>& blocks)>;

// Reads a whole model file at the reader's position into `model`. Every
// count, index and length is checked first; a bad file throws a
// QIRNO_Exception naming the fault and leaves the model as it was (and
// leaves no vertex buffer behind). The reader ends just past the bytes
// handled: the end of the file, or a rejected header field.
void read_model_file(QIRNO_Model& model, ByteReader& reader, const VertexBlockMaker& makeVertices);

} // namespace qirno::detail
