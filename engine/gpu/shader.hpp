#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "engine/core/handle.hpp"

namespace gm {

// A shader program asset; the id is its asset index in the manifest.
using Shader = Handle<struct ShaderTag>;

// Makes `shader` the program of later draws. An index that names no shader
// asset is a gm::Error; a program that failed to build is set, and draws with
// it are skipped with one message.
void shader_set(Shader shader);
// Back to the engine's pass-through program.
void shader_reset();
// The program set, none (-1) when none is.
Shader shader_current();
// False for a program that failed to compile or link, or names no asset.
bool shader_is_compiled(Shader shader);
// The asset's name, "" when there is none.
std::string shader_get_name(Shader shader);

// A handle for a uniform of `shader`, -1 when the program does not declare
// it (or the compiler dropped it, or the program did not build). Arrays are
// reached by their name or "name[0]"; "name[k]" reaches from element k on.
int shader_get_uniform(Shader shader, const std::string& name);
// The texture stage of a sampler uniform, -1 when absent. gm_BaseTexture is
// stage 0; the others get stages 1, 2, ... in the order of their names.
int shader_get_sampler_index(Shader shader, const std::string& name);

// Uploads to the current program. The values are mapped onto the declared
// type: missing components are 0, extra ones dropped, reals become 32-bit
// floats, or integers (truncated) for int and bool uniforms. A handle of -1,
// no current program or a sampler uniform is ignored.
void shader_set_uniform_f(int handle, double x);
void shader_set_uniform_f(int handle, double x, double y);
void shader_set_uniform_f(int handle, double x, double y, double z);
void shader_set_uniform_f(int handle, double x, double y, double z, double w);
void shader_set_uniform_i(int handle, std::int64_t x);
void shader_set_uniform_i(int handle, std::int64_t x, std::int64_t y);
void shader_set_uniform_i(int handle, std::int64_t x, std::int64_t y, std::int64_t z);
void shader_set_uniform_i(int handle, std::int64_t x, std::int64_t y, std::int64_t z, std::int64_t w);
// n values fill n / components whole elements of the declared type (a vec4[]
// takes 4 values an element), at most the declared size.
void shader_set_uniform_f_array(int handle, std::span<const double> values);
void shader_set_uniform_i_array(int handle, std::span<const double> values);
// The current world matrix.
void shader_set_uniform_matrix(int handle);
// 16 values a matrix, in the engine's layout (uploaded unchanged).
void shader_set_uniform_matrix_array(int handle, std::span<const double> values);

namespace detail {

// Builds a program from GLSL sources under a shader asset index, replacing
// what was there (tests and tools). Needs a context. A build failure is
// reported with the name and the driver's log; the program is then not
// compiled.
Shader shader_add_from_source(int index, const std::string& name, const std::string& vertex_source,
                              const std::string& fragment_source);
// The GL program name of a shader (0 when not built), for tests reading
// uniforms back.
unsigned shader_gl_program(Shader shader);

} // namespace detail

} // namespace gm
