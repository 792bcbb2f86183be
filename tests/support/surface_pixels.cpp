#include "support/surface_pixels.hpp"

#include "engine/core/buffer.hpp"

#include <cstdlib>

namespace qirno_test {

std::vector<std::uint8_t> surface_bytes(gm::Surface surface) {
    const std::int64_t size =
        static_cast<std::int64_t>(gm::surface_get_width(surface)) * gm::surface_get_height(surface) * 4;
    const gm::Buffer buffer = gm::buffer_create(size, gm::buffer_fixed, 1);
    gm::buffer_get_surface(buffer, surface, 0);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    for (std::int64_t i = 0; i < size; ++i)
        bytes[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(gm::buffer_peek(buffer, i, gm::buffer_u8));
    gm::buffer_delete(buffer);
    return bytes;
}

void save_test_picture(gm::Surface surface, const std::string& name) {
    if (const char* folder = std::getenv("QIRNO_TEST_PICTURES"))
        gm::surface_save(surface, std::string(folder) + "/" + name + ".png");
}

} // namespace qirno_test
