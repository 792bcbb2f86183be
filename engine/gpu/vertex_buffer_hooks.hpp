#pragma once

#include "engine/gpu/vertex_buffer.hpp"

namespace gm::detail {

// Called when a vertex buffer is deleted, so that the GPU side frees its copy.
using VertexBufferReleaseHook = void (*)(VertexBuffer);
void set_vertex_buffer_release_hook(VertexBufferReleaseHook hook);

} // namespace gm::detail
