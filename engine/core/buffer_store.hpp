#pragma once

// Engine-internal access to buffers for the async loader.

#include "engine/core/buffer.hpp"

#include <cstdint>
#include <vector>

namespace gm::detail {

// Writes bytes into buffer from offset; a growing buffer that is too small
// is resized to fit them exactly, a wrap buffer wraps. False instead of an
// error when the buffer is gone or a fixed one is too small.
bool buffer_store(Buffer buffer, std::int64_t offset, const std::vector<std::uint8_t>& bytes);

} // namespace gm::detail
