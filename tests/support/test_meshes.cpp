/*
 * Builds triangle lists vertex by vertex. The add_ functions write into a buffer the caller has
 * already begun and leave it open, while the _buffer functions create, begin and end their own and
 * hand it over. Within a vertex, the attribute calls must follow the order of the buffer's format,
 * so a change to a format means changing its writers too.
 */
#include "support/test_meshes.hpp"

#include "qirno/model/vertex_format_record.hpp"

#include <cmath>

namespace qirno_test {

void add_flat_rect(gm::VertexBuffer vb, double x0, double y0, double x1, double y1, double z) {
    // The triangles share the diagonal from (x1, y0) to (x0, y1) and both run counter-clockwise
    // seen from +Z, provided x0 < x1 and y0 < y1.
    const double corners[6][2] = {{x0, y0}, {x1, y0}, {x0, y1}, {x1, y0}, {x1, y1}, {x0, y1}};
    for (const auto& c : corners) {
        gm::vertex_position_3d(vb, c[0], c[1], z);
        gm::vertex_normal(vb, 0, 0, 1);
        gm::vertex_texcoord(vb, 0.5, 0.5);
        gm::vertex_float4(vb, 1, 0, 0, 1);
    }
}

gm::VertexBuffer flat_rect_buffer(double x0, double y0, double x1, double y1, double z) {
    const gm::VertexBuffer vb = gm::vertex_create_buffer();
    gm::vertex_begin(vb, qirno::detail::qirno_vformat_default()->Raw);
    add_flat_rect(vb, x0, y0, x1, y1, z);
    gm::vertex_end(vb);
    return vb;
}

gm::VertexFormat passthrough_format() {
    gm::vertex_format_begin();
    gm::vertex_format_add_position_3d();
    gm::vertex_format_add_colour();
    gm::vertex_format_add_texcoord();
    return gm::vertex_format_end();
}

void add_colour_cube(gm::VertexBuffer vb, double x, double y, double z, double h, double colour) {
    const double centre[3] = {x, y, z};
    // two triangles per face, each face given by its axis and side
    for (int axis = 0; axis < 3; ++axis) {
        for (double side : {-1.0, 1.0}) {
            // The two axes that span the face: for axis 2 they are 0 and 1.
            const int a = (axis + 1) % 3, b = (axis + 2) % 3;
            // Both sides use this one corner order, so opposite faces wind in opposite senses seen
            // from outside, which matters when culling is on.
            const double corners[6][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, -1}, {1, 1}, {-1, 1}};
            for (const auto& k : corners) {
                double p[3];
                p[axis] = side;
                p[a] = k[0];
                p[b] = k[1];
                // Each p component is -1 or 1, so the cube's edges are 2 * h long.
                gm::vertex_position_3d(vb, centre[0] + h * p[0], centre[1] + h * p[1], centre[2] + h * p[2]);
                gm::vertex_colour(vb, colour, 1.0);
                gm::vertex_texcoord(vb, 0, 0);
            }
        }
    }
}

gm::VertexBuffer sphere_buffer(gm::VertexFormat format, int rings, int segments,
                               const std::function<void(gm::VertexBuffer, const SphereCorner&)>& write) {
    const gm::VertexBuffer vb = gm::vertex_create_buffer();
    gm::vertex_begin(vb, format);
    // With 4 rings and 8 segments, ring 2 and segment 2 give theta = phi = pi/2: position (0, 1,
    // 0), uv (0.25, 0.5), tangent (-1, 0, 0, 1). Both counts are divisors and must be above zero.
    const auto vertex = [&](int ring, int segment) {
        const double theta = M_PI * ring / rings;
        const double phi = 2.0 * M_PI * segment / segments;
        write(vb, {{std::sin(theta) * std::cos(phi), std::sin(theta) * std::sin(phi), std::cos(theta)},
                   {double(segment) / segments, double(ring) / rings},
                   {-std::sin(phi), std::cos(phi), 0.0, 1.0}});
    };
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < segments; ++s) {
            vertex(r, s);
            vertex(r + 1, s);
            // At the last s this is segment == segments: the place of segment 0 but with u = 1, so
            // the texture does not run backwards across the seam. Each cell writes six vertices;
            // at either pole one of its two triangles has no area.
            vertex(r + 1, s + 1);
            vertex(r, s);
            vertex(r + 1, s + 1);
            vertex(r, s + 1);
        }
    gm::vertex_end(vb);
    return vb;
}

gm::VertexBuffer sphere_buffer(double radius, int rings, int segments) {
    return sphere_buffer(qirno::detail::qirno_vformat_default()->Raw, rings, segments,
                         [radius](gm::VertexBuffer vb, const SphereCorner& c) {
                             // The radius scales the position alone; the unit position serves as
                             // the normal.
                             const auto& p = c.position;
                             gm::vertex_position_3d(vb, p[0] * radius, p[1] * radius, p[2] * radius);
                             gm::vertex_normal(vb, p[0], p[1], p[2]);
                             gm::vertex_texcoord(vb, c.uv[0], c.uv[1]);
                             gm::vertex_float4(vb, c.tangent[0], c.tangent[1], c.tangent[2], c.tangent[3]);
                         });
}

} // namespace qirno_test
