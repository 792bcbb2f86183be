#pragma once

#include <epoxy/gl.h>

#include "engine/gpu/backend/gl_program.hpp"
#include "engine/gpu/texture.hpp"

namespace gm::detail {

struct GpuDevice;

// Readies GL for one draw: the target and its viewport, the GPU state, the
// program with the engine's uniforms (matrices, alpha test, fog) and every
// texture stage, stage 0 holding `base`. Returns the program, or null when
// the draw must be skipped.
GlProgram* prepare_draw(Texture base);
// As above on a device the caller already holds.
GlProgram* prepare_draw(GpuDevice& device, Texture base);
// As above with a raw GL texture on stage 0 (0 for white), for the engine's
// own textures such as font atlases.
GlProgram* prepare_draw_gl(GLuint base);

} // namespace gm::detail
