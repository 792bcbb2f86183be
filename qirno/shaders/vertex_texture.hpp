#pragma once

// Binding a texture for the vertex stage. Where the engine's texture stages
// serve only the fragment stage, a native companion library would do it; the
// graphics layer here samples every stage's textures alike, so no native
// library is ever loaded and the binding is the engine's own.

#include "engine/gpu/texture.hpp"

// Afterwards the vertex program sees the texture at the sampler's stage.
void qirno_texture_set_stage_vs(int slot, gm::Texture texture);

namespace qirno::detail {

// Whether the native vertex-stage binding is in use: decided at the first
// call and kept; always false here.
bool qirno_d3d11_init();

} // namespace qirno::detail
