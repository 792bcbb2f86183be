#pragma once

#include <cstdint>
#include <string>

namespace gm::detail {

// Writes RGBA8 pixels, top row first, to a PNG; false on failure.
bool write_png(const std::string& path, int width, int height, const std::uint8_t* rgba);

} // namespace gm::detail
