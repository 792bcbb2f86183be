#pragma once

// Rules the model file's reader and writer share, so that the writer never
// writes a file the reader refuses.

#include <cstddef>
#include <cstdint>

namespace qirno::detail {

// Keeps a crafted file from exhausting the stack: the tree's reader and
// writer recurse once per level.
constexpr int model_node_depth_max = 256;

// Caps on the records a file may hold. A mesh or a material slot takes far
// more memory than its smallest record in the file (8 bytes and 1 byte), so
// the bytes left alone would let a few megabytes of empty records ask for
// hundreds; no model drawn by the library comes near either cap.
constexpr std::uint32_t model_mesh_count_max = 65536;
constexpr std::uint32_t model_material_count_max = 65536;

constexpr int model_major_supported = 3;
constexpr int model_minor_newest = 4;

// A mesh's material index names one of the slots; a model without slots
// takes index 0, drawn with the default material as an unbound slot is.
constexpr bool model_material_index_is_valid(std::int64_t index, std::int64_t materialCount) {
    return index >= 0 && (index < materialCount || (index == 0 && materialCount == 0));
}

} // namespace qirno::detail
