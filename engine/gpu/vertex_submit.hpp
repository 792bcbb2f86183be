#pragma once

#include "engine/gpu/texture.hpp"
#include "engine/gpu/vertex_buffer.hpp"

namespace gm {

// Draws the buffer's vertices at once as `primitive` (pr_*), with the
// current shader (or the pass-through program), matrices and GPU state, and
// `texture` on stage 0 (none: opaque white). A none buffer, or one with no
// vertices, draws nothing; a buffer that does not exist or is still being
// written, or an unknown primitive, is a gm::Error.
void vertex_submit(VertexBuffer vb, int primitive, Texture texture);

} // namespace gm
