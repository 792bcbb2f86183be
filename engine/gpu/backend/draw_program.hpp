#pragma once

#include "engine/gpu/backend/gl_program.hpp"

namespace gm::detail {

// The program a draw uses now: the current shader, or the pass-through one
// when none is set. Null when the current shader did not build (the draw is
// then skipped, with one message).
GlProgram* program_for_draw();
// The asset index of the current shader, -1 for none.
std::int64_t current_shader_index();

} // namespace gm::detail
