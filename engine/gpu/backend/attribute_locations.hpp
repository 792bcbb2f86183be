#pragma once

#include <string>
#include <utility>
#include <vector>

#include "engine/gpu/vertex_format.hpp"

namespace gm::detail {

// Every program binds the engine's input names to the same locations before
// it links, so one vertex array per buffer serves all programs.
inline constexpr int colour_location = 2;

// The location of a format element, -1 when it has none.
int attribute_location(const VertexAttribute& attribute);
// Every input name with its location, aliases included.
const std::vector<std::pair<std::string, int>>& attribute_bindings();

} // namespace gm::detail
