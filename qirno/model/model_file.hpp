#pragma once

// A limit that keeps a crafted model file from exhausting the stack: the
// tree's reader, writer and copy recurse once per level.
namespace qirno::detail {

constexpr int model_node_depth_max = 256;

} // namespace qirno::detail
