#pragma once

// What one engine buffer holds: the store behind a gm::Buffer handle.

#include "engine/core/buffer.hpp"

#include <cstdint>
#include <vector>

namespace gm::detail {

struct BufferData {
    // The whole allocated size: buffer_get_size reports bytes.size().
    std::vector<std::uint8_t> bytes;
    int kind = buffer_grow;
    // >= 1; typed reads and writes round the position up to a multiple.
    int alignment = 1;
    // In [0, size] ([0, size) for a wrap buffer).
    std::int64_t position = 0;
};

} // namespace gm::detail
