/*
 * Carries pixels from a surface to a byte vector and back, and can save a surface as a picture.
 * Each direction goes through a temporary engine object, a buffer for reading and a sprite for
 * drawing, which is deleted before the function returns.
 */
#include "support/surface_pixels.hpp"

#include "engine/core/buffer.hpp"
#include "engine/core/sprite.hpp"
#include "engine/gpu/draw.hpp"
#include "engine/gpu/gpu_state.hpp"

#include <cstdlib>

namespace qirno_test {

std::vector<std::uint8_t> surface_bytes(gm::Surface surface) {
    // The cast comes first so that the whole product is computed in 64 bits; a 4 x 2 surface needs
    // 32 bytes.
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

gm::Surface surface_of_bytes(int width, int height, std::vector<std::uint8_t> rgba) {
    gm::detail::SpriteImage image;
    image.width = width;
    image.height = height;
    image.frames.push_back(std::move(rgba));
    const gm::Sprite sprite = gm::detail::sprite_create(std::move(image));
    const gm::Surface surface = gm::surface_create(width, height);
    gm::surface_set_target(surface);
    gm::draw_clear_alpha(gm::c_black, 0.0);
    gm::gpu_push_state();
    // With ordinary alpha blending a texel of alpha 0 would lose its colour; without blending all
    // four channels are stored as given. The push and pop around it keep the change from the
    // caller.
    gm::gpu_set_blendenable(false);
    gm::draw_sprite(sprite, 0, 0, 0);
    gm::gpu_pop_state();
    gm::surface_reset_target();
    // The sprite must outlive the draw; the surface then holds its own pixels.
    gm::sprite_delete(sprite);
    return surface;
}

void save_test_picture(gm::Surface surface, const std::string& name) {
    if (const char* folder = std::getenv("QIRNO_TEST_PICTURES"))
        gm::surface_save(surface, std::string(folder) + "/" + name + ".png");
}

} // namespace qirno_test
