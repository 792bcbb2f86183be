/*
 * Hands the path, size and pixels unchanged to image_write_png and returns its result.
 */
#include "engine/gpu/backend/png_write.hpp"

#include "engine/core/image_codec.hpp"

namespace gm::detail {

bool write_png(const std::string& path, int width, int height, const std::uint8_t* rgba) {
    return image_write_png(path, width, height, rgba);
}

} // namespace gm::detail
