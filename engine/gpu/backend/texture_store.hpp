#pragma once

#include <epoxy/gl.h>

#include "engine/gpu/texture.hpp"

namespace gm::detail {

struct GpuDevice;

// A surface's texture: the surface keeps its GL name and size up to date.
Texture texture_register_surface(GLuint gl, int width, int height);
void texture_update_surface(Texture texture, GLuint gl, int width, int height);
void texture_unregister(Texture texture);

// The GL name to bind, uploading a sprite frame on first use; 0 when the
// texture is none or gone.
GLuint texture_gl_name(Texture texture);
// Binds every stage's texture and sampler for a draw; stage 0 gets `base`.
void bind_texture_stages(GpuDevice& device, Texture base);
// As above with a raw GL texture on stage 0 (0 for white).
void bind_texture_stages_gl(GpuDevice& device, GLuint base);

} // namespace gm::detail
