#pragma once

// The vertex format of the library's debug lines (a 3D position, then a
// colour); their one vertex buffer is ModelState::qirnoVBufferDebug. Both
// live with the vertex formats rather than in core because the format is
// one: core may not include this folder, and every folder that draws debug
// lines (render, scene, collision, gizmo) comes after it.

#include "qirno/model/vertex_format.hpp"

#include <memory>

namespace qirno::detail {

// The vertex format of debug lines: positions and colours (hash 17, 16 bytes
// per vertex). Made on the first call; every call until qirno_shutdown()
// returns the same object,
// whose Raw is that of every other positions-and-colours format.
const std::shared_ptr<QIRNO_VertexFormat>& qirno_vformat_debug();

} // namespace qirno::detail
