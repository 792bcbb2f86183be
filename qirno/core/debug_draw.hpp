#pragma once

// What the library's debug line drawing shares: one vertex buffer and the
// vertex format of a line vertex (a 3D position, then a colour).

#include "qirno/model/vertex_format.hpp"

#include "engine/gpu/vertex_buffer.hpp"

#include <memory>

namespace qirno::detail {

// Made empty at start-up, never frozen and never deleted. Every debug draw
// begins it with qirno_vformat_debug()->Raw, writes its lines (two vertices
// each), ends it and submits it at once as a line list without a texture, so
// its contents are valid only until the next debug draw.
extern gm::VertexBuffer qirnoVBufferDebug;

// Makes qirnoVBufferDebug; run once by the library's start-up.
void debug_draw_startup();

// The vertex format of debug lines: positions and colours (hash 17, 16 bytes
// per vertex). Made on the first call; every call returns the same object,
// whose Raw is that of every other positions-and-colours format.
const std::shared_ptr<QIRNO_VertexFormat>& qirno_vformat_debug();

} // namespace qirno::detail
