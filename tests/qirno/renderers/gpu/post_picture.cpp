/*
 * Turns a colour function into a surface, runs drawing code into a fresh target and hands the
 * result back as plain bytes a test can compare. Drawing ends in the same read step that tests can
 * call directly, which saves the picture first when it is given a name. The library is restarted
 * before each test and stopped after it.
 */
#include "post_picture.hpp"

#include "engine/core/matrix.hpp"
#include "engine/gpu/draw.hpp"
#include "engine/gpu/shader.hpp"
#include "qirno.hpp"

#include "support/fresh_library.hpp"
#include "support/surface_pixels.hpp"

#include <string>

namespace qirno_test {

void PostPictureTest::SetUp() {
    restart_library();
    gm::detail::reset_current_matrices();
}

void PostPictureTest::TearDown() { stop_library(); }

gm::Surface PostPictureTest::make_picture(int width, int height, const std::function<Rgba(int x, int y)>& colour) {
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const Rgba c = colour(x, y);
            // Values are narrowed to a byte, so a colour function has to stay within 0..255; 256
            // would be stored as 0.
            for (int k = 0; k < 4; ++k)
                bytes[(static_cast<std::size_t>(y) * width + x) * 4 + k] = static_cast<std::uint8_t>(c[k]);
        }
    return surface_of_bytes(width, height, std::move(bytes));
}

PostPictureTest::Pixels PostPictureTest::draw_to_pixels(int width, int height, Rgba background,
                                                        const std::function<void()>& draw, const char* name) {
    const gm::Surface surface = gm::surface_create(width, height);
    gm::surface_set_target(surface);
    gm::draw_clear_alpha(gm::make_colour_rgb(background[0], background[1], background[2]), background[3] / 255.0);
    draw();
    // The target is released before the read, and the bytes are copied out before the surface is
    // freed, so the returned Pixels does not depend on it.
    gm::surface_reset_target();
    Pixels pixels = read(surface, name);
    gm::surface_free(surface);
    return pixels;
}

PostPictureTest::Pixels PostPictureTest::read(gm::Surface surface, const char* name) {
    if (name)
        save_test_picture(surface, name);
    Pixels pixels;
    pixels.width = gm::surface_get_width(surface);
    pixels.height = gm::surface_get_height(surface);
    pixels.bytes = surface_bytes(surface);
    return pixels;
}

Rgba PostPictureTest::Pixels::at(int x, int y) const {
    // There is no range check. For a width of 64, (2, 1) starts at byte (64 + 2) * 4 = 264.
    const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 4;
    return {bytes[i], bytes[i + 1], bytes[i + 2], bytes[i + 3]};
}

} // namespace qirno_test
