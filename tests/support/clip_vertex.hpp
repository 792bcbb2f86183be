#pragma once

// The smallest vertex program the GPU tests build: engine tests and library
// tests alike pair it with fragment programs of their own.

namespace qirno_test {

// Only places the position through world, view and projection.
inline constexpr const char* clip_vertex_source = R"(#version 450
in vec3 in_Position;
uniform mat4 gm_Matrices[5];
void main() { gl_Position = gm_Matrices[4] * vec4(in_Position, 1.0); }
)";

} // namespace qirno_test
