/*
 * Draws coloured lines by refilling one debug vertex buffer, held in the shared model state, and
 * submitting it at once. Each call overwrites the vertices of the one before, so filling and
 * submitting have to stay together.
 */
#include "qirno/collision/debug_lines.hpp"

#include "qirno/model/debug_draw.hpp"
#include "qirno/model/model_state.hpp"

#include "engine/gpu/texture.hpp"
#include "engine/gpu/vertex_buffer.hpp"
#include "engine/gpu/vertex_submit.hpp"

#include <cstddef>

namespace qirno::detail {

void debug_lines_submit(std::span<const QIRNO_Vec3> vertices, double colour, double alpha) {
    const gm::VertexBuffer buffer = model_state().qirnoVBufferDebug;
    gm::vertex_begin(buffer, qirno_vformat_debug()->Raw);
    for (const QIRNO_Vec3& v : vertices) {
        // Position goes before colour for each vertex, because a vertex format fixes the order in
        // which attributes are written.
        gm::vertex_position_3d(buffer, v.X, v.Y, v.Z);
        gm::vertex_colour(buffer, colour, alpha);
    }
    gm::vertex_end(buffer);
    gm::vertex_submit(buffer, gm::pr_linelist, gm::Texture{});
}

namespace {

// corner pairs, in drawing order
constexpr std::array<std::array<int, 2>, 12> box_edges{
    {{0, 1}, {1, 3}, {3, 2}, {2, 0}, {4, 5}, {5, 7}, {7, 6}, {6, 4}, {0, 4}, {1, 5}, {3, 7}, {2, 6}}};

} // namespace

void box_edges_submit(const std::array<QIRNO_Vec3, 8>& corners, double colour, double alpha) {
    std::array<QIRNO_Vec3, 24> vertices;
    // Edge e fills slots 2e and 2e + 1: edge 1 puts corners 1 and 3 in slots 2 and 3. The corners
    // of a pair differ in one bit, so each line follows a single axis of the box.
    for (std::size_t e = 0; e < box_edges.size(); ++e) {
        vertices[2 * e] = corners[box_edges[e][0]];
        vertices[2 * e + 1] = corners[box_edges[e][1]];
    }
    debug_lines_submit(vertices, colour, alpha);
}

} // namespace qirno::detail
