#pragma once

namespace gm::detail {

// The engine's pass-through program, used when no shader is set: position
// through world-view-projection, vertex colour times the base texture (white
// when there is none), with the engine's alpha test and vertex fog.
extern const char* const default_vertex_source;
extern const char* const default_fragment_source;

} // namespace gm::detail
