#pragma once

#include "engine/gpu/device.hpp"
#include "engine/gpu/texture.hpp"

namespace gm::detail {

// A surface's texture: the surface keeps its device texture and size up to date.
Texture texture_register_surface(GpuTextureId device, int width, int height);
void texture_update_surface(Texture texture, GpuTextureId device, int width, int height);
void texture_unregister(Texture texture);

} // namespace gm::detail
