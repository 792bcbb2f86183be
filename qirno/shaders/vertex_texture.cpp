#include "qirno/shaders/vertex_texture.hpp"

#include "qirno/shaders/shaders_state.hpp"

void qirno_texture_set_stage_vs(int slot, gm::Texture texture) {
    if (qirno::detail::qirno_d3d11_init()) {
        // the native path binds at stage 0 and moves it to the vertex slot;
        // it is never taken (see qirno_d3d11_init)
        gm::texture_set_stage(0, texture);
        return;
    }
    gm::texture_set_stage(slot, texture);
}

namespace qirno::detail {

bool qirno_d3d11_init() {
    auto& supported = shaders_state().qirnoD3d11Supported;
    // Loading native code from a path relative to the working directory
    // would let any file planted there run in the game; the graphics layer
    // needs no such help, so the answer is no on every system.
    if (!supported)
        supported = false;
    return *supported;
}

} // namespace qirno::detail
