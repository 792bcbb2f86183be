#pragma once

// Helpers of the importer tests: reading vertex buffers back and counting
// the vertex buffers an operation leaves behind.

#include "engine/gpu/vertex_buffer.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace qirno_test {

// The buffer's bytes as 32-bit floats (every attribute but colours is one).
std::vector<float> floats_of(gm::VertexBuffer buffer);
// The buffer's raw bytes.
std::vector<std::uint8_t> bytes_of(gm::VertexBuffer buffer);

// Vertex buffers made since the probe and still alive. Making a probe
// starts the library first.
class LiveVertexBuffers {
public:
    LiveVertexBuffers();
    int since() const;

private:
    std::vector<std::int64_t> before_;
};

} // namespace qirno_test
