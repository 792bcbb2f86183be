#pragma once

#include <cstddef>

// Limits that keep a crafted model file from exhausting the stack: the tree
// readers and writers, copies and searches recurse once per level.
namespace qirno::detail {

constexpr int model_node_depth_max = 256;

} // namespace qirno::detail
