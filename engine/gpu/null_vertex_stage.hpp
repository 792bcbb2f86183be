#pragma once

// The null device's run of the engine's pass-through program up to its
// pixels (null_device.hpp): the vertex stage and the assembly of triangles.
//
// The program is run as a driver runs it: position through
// world-view-projection, clipped to the view volume, rasterised at pixel
// centres with the top-left rule, vertex colour times the base texture
// (point or linear, clamped or repeated, level 0 only), the alpha test, fog,
// culling, the depth test and write, blending with the state's factors, and
// the colour write mask. Points and lines are not drawn, and a triangle
// reaching behind the eye (w <= 0 at a corner) is dropped rather than cut.
// What follows the vertex stage is in null_image.hpp.

#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "engine/gpu/device.hpp"
#include "engine/gpu/gpu_state.hpp"
#include "engine/gpu/null_image.hpp"

namespace gm::detail {

// What a draw reads besides its vertices and its texture: the state last
// applied, and the matrices and viewport last bound.
struct NullPipeline {
    GpuState state;
    std::array<float, 80> matrices{};
    int viewport_width = 0;
    int viewport_height = 0;
};

// The draw of `count` vertices from vertex `first` of `bytes` (laid out as
// `layout`) as triangles through the vertex stage, each vertex once however
// many triangles share it, with everything the fragment stage reads but the
// texture, which the caller gives. Nothing when the draw has no triangle to
// fill: not triangles, fewer than three vertices, or reaching past the bytes
// (as a robust driver draws nothing there).
std::optional<NullDrawJob> null_vertex_stage(Primitive primitive, const VertexLayoutDesc& layout,
                                             std::span<const std::uint8_t> bytes, std::int64_t first,
                                             std::int64_t count, const NullPipeline& pipeline);

} // namespace gm::detail
