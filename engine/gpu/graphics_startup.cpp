/*
 * Runs the graphics modules' start-up and shutdown parts in fixed order, shaders first up and last
 * down.
 */
#include "engine/gpu/graphics_startup.hpp"

namespace gm::detail {

void graphics_startup() {
    shaders_startup();
    surfaces_startup();
}

void graphics_shutdown() {
    draw_shutdown();
    fonts_shutdown();
    textures_shutdown();
    surfaces_shutdown();
    vertex_submit_shutdown();
    shaders_shutdown();
}

} // namespace gm::detail
