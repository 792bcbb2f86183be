#include "qirno/terrain/terrain.hpp"

#include "qirno/core/exception.hpp"
#include "qirno/math/vec3.hpp"
#include "qirno/model/vertex_format.hpp"
#include "qirno/terrain/terrain_checks.hpp"

#include "engine/core/ds_grid_span.hpp"
#include "engine/core/math.hpp"

#include <cstring>
#include <string>
#include <vector>

namespace {

// Position, normal, texture coordinates, tangent with handedness: 12 floats.
constexpr std::size_t floats_per_vertex = 12;
constexpr std::size_t bytes_per_quad = 6 * floats_per_vertex * sizeof(float);
static_assert(bytes_per_quad == 288);

struct Corner {
    double x, y, z;    // grid units
    double nx, ny, nz; // smoothed normal
    double u, v;
};

struct Tangent {
    double x, y, z, w;
};

// The triangle's tangent (not normalised) and its handedness against the
// normal n of the quad's first corner.
Tangent triangle_tangent(const Corner& a, const Corner& b, const Corner& c, const QIRNO_Vec3& n) {
    const QIRNO_Vec3 e1(b.x - a.x, b.y - a.y, b.z - a.z);
    const QIRNO_Vec3 e2(c.x - a.x, c.y - a.y, c.z - a.z);
    const double du1 = b.u - a.u, dv1 = b.v - a.v;
    const double du2 = c.u - a.u, dv2 = c.v - a.v;
    const double r = 1.0 / (du1 * dv2 - du2 * dv1);
    const QIRNO_Vec3 t(r * (dv2 * e1.X - dv1 * e2.X), r * (dv2 * e1.Y - dv1 * e2.Y), r * (dv2 * e1.Z - dv1 * e2.Z));
    const QIRNO_Vec3 bt(r * (du1 * e2.X - du2 * e1.X), r * (du1 * e2.Y - du2 * e1.Y), r * (du1 * e2.Z - du2 * e1.Z));
    const double w = gm::real_lt(n.Cross(t).Dot(bt), 0.0) ? -1.0 : 1.0;
    return {t.X, t.Y, t.Z, w};
}

void write_vertex(float*& out, const Corner& c, const Tangent& t) {
    const float values[floats_per_vertex] = {
        static_cast<float>(c.x),  static_cast<float>(c.y),  static_cast<float>(c.z), static_cast<float>(c.nx),
        static_cast<float>(c.ny), static_cast<float>(c.nz), static_cast<float>(c.u), static_cast<float>(c.v),
        static_cast<float>(t.x),  static_cast<float>(t.y),  static_cast<float>(t.z), static_cast<float>(t.w)};
    std::memcpy(out, values, sizeof(values));
    out += floats_per_vertex;
}

void write_triangle(float*& out, const Corner& a, const Corner& b, const Corner& c, const QIRNO_Vec3& n) {
    const Tangent t = triangle_tangent(a, b, c, n);
    write_vertex(out, a, t);
    write_vertex(out, b, t);
    write_vertex(out, c, t);
}

bool has_terrain_layout(const QIRNO_VertexFormat& format) {
    return format.Vertices && format.Normals && format.TextureCoords && !format.TextureCoords2 && !format.Colors &&
           format.TangentW && !format.Bones && !format.Ids;
}

} // namespace

// Two triangles per quad of neighbouring grid points, sharing the diagonal
// from corner 1 (i, j) to corner 3 (i + 1, j + 1): (1, 3, 4) then (1, 2, 3),
// quads column by column. Written as bytes in one go rather than attribute
// by attribute; the buffer holds the same floats either way.
QIRNO_Terrain& QIRNO_Terrain::build_mesh() {
    if (VertexFormat == nullptr || !has_terrain_layout(*VertexFormat))
        throw QIRNO_Exception("QIRNO_Terrain.build_mesh: the vertex format must be position, normal, texture "
                              "coordinates and tangent (hash 39), not hash " +
                              std::to_string(VertexFormat == nullptr ? -1 : VertexFormat->get_hash()));
    const std::int64_t w = gm::ds_grid_width(height_);
    const std::int64_t h = gm::ds_grid_height(height_);
    // a grid grown through its handle past what from_heightmap reads
    qirno::detail::terrain_require_at_most("build_mesh", "a height grid", w, h, "cells", height_field_cells_max,
                                           "the mesh");
    const std::int64_t quads = w > 1 && h > 1 ? (w - 1) * (h - 1) : 0;
    const std::int64_t meshBytes = quads * static_cast<std::int64_t>(bytes_per_quad);
    qirno::detail::terrain_require_cover("build_mesh", "smoothed normal", normalSmooth_, w, h, "the mesh");
    const gm::RealGridCells heights = gm::ds_grid_real_cells(height_);
    const gm::RealGridCells nx = gm::ds_grid_real_cells(normalSmooth_[0]);
    const gm::RealGridCells ny = gm::ds_grid_real_cells(normalSmooth_[1]);
    const gm::RealGridCells nz = gm::ds_grid_real_cells(normalSmooth_[2]);
    if (!VertexBuffer.is_none()) {
        gm::vertex_delete_buffer(VertexBuffer);
        VertexBuffer = gm::VertexBuffer();
    }

    // unwritten until the loop below writes every byte, and taken over by the
    // buffer as it is
    gm::detail::VertexBytes bytes(static_cast<std::size_t>(meshBytes));
    auto* out = reinterpret_cast<float*>(bytes.data());
    const std::span<const double> z = heights.cells;
    // the normal grids may be larger than the height grid: their own rows
    const std::span<const double> sx = nx.cells, sy = ny.cells, sz = nz.cells;
    const std::int64_t rx = nx.height, ry = ny.height, rz = nz.height;
    const double wd = static_cast<double>(w);
    const double hd = static_cast<double>(h);
    auto corner = [&](std::int64_t i, std::int64_t j) {
        return Corner{static_cast<double>(i),
                      static_cast<double>(j),
                      z[static_cast<std::size_t>(i * h + j)],
                      sx[static_cast<std::size_t>(i * rx + j)],
                      sy[static_cast<std::size_t>(i * ry + j)],
                      sz[static_cast<std::size_t>(i * rz + j)],
                      static_cast<double>(i) / wd,
                      static_cast<double>(j) / hd};
    };
    for (std::int64_t i = 0; i + 1 < w; ++i)
        for (std::int64_t j = 0; j + 1 < h; ++j) {
            const Corner c1 = corner(i, j);
            const Corner c2 = corner(i + 1, j);
            const Corner c3 = corner(i + 1, j + 1);
            const Corner c4 = corner(i, j + 1);
            const QIRNO_Vec3 n(c1.nx, c1.ny, c1.nz);
            write_triangle(out, c1, c3, c4, n);
            write_triangle(out, c1, c2, c3, n);
        }

    const gm::VertexBuffer buffer = gm::detail::vertex_buffer_create_from_bytes(std::move(bytes), VertexFormat->Raw);
    gm::vertex_freeze(buffer);
    VertexBuffer = buffer;
    return *this;
}
