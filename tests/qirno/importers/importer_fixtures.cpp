/*
 * Copies a vertex buffer's bytes out for comparison, raw or reinterpreted as floats, and counts
 * new buffers by setting the ids alive when a probe was made against those alive when it is asked.
 */
#include "importer_fixtures.hpp"

#include "support/id_probe.hpp"

#include "qirno/startup.hpp"

#include <cstring>

namespace qirno_test {

std::vector<std::uint8_t> bytes_of(gm::VertexBuffer buffer) {
    const auto bytes = gm::detail::vertex_buffer_bytes(buffer);
    return {bytes.begin(), bytes.end()};
}

std::vector<float> floats_of(gm::VertexBuffer buffer) {
    const auto bytes = bytes_of(buffer);
    std::vector<float> floats(bytes.size() / sizeof(float));
    // An empty vector's data() may be null, which memcpy must not be given even for zero bytes.
    if (!floats.empty())
        std::memcpy(floats.data(), bytes.data(), floats.size() * sizeof(float));
    return floats;
}

// the library's own buffers, made at its start-up, are not the operation's
LiveVertexBuffers::LiveVertexBuffers() : before_((qirno_startup(), gm::detail::vertex_buffer_ids())) {}

int LiveVertexBuffers::since() const { return count_new_ids(before_, gm::detail::vertex_buffer_ids()); }

} // namespace qirno_test
