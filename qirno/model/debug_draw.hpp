#pragma once

// What the library's debug line drawing shares: one vertex buffer and the
// vertex format of a line vertex (a 3D position, then a colour). They live
// with the vertex formats rather than in core because the format is one:
// core may not include this folder, and every folder that draws debug lines
// (render, scene, collision, gizmo) comes after it.

#include "qirno/model/vertex_format.hpp"

#include <memory>

namespace qirno::detail {

// The debug line vertex buffer is ModelState::qirnoVBufferDebug
// (qirno/model/model_state.hpp).

// The vertex format of debug lines: positions and colours (hash 17, 16 bytes
// per vertex). Made on the first call; every call returns the same object,
// whose Raw is that of every other positions-and-colours format.
const std::shared_ptr<QIRNO_VertexFormat>& qirno_vformat_debug();

} // namespace qirno::detail
