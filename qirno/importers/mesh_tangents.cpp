/*
 * Builds tangents for a triangle list in two passes: each triangle's contribution is summed into
 * its three vertices, then each sum is turned into a final frame against the vertex normal.
 * TangentW holds the running sum during the first pass and the result after the second, while
 * bitangent sums stay in a local array by vertex index. A throw after the sums are cleared leaves
 * TangentW changed.
 */
#include "qirno/core/exception.hpp"
#include "qirno/importers/mesh_builder.hpp"
#include "qirno/importers/tangent_frame.hpp"

#include <array>
#include <cmath>
#include <string>

namespace {

const std::shared_ptr<QIRNO_Vertex>& vertex_at(const std::vector<std::shared_ptr<QIRNO_Vertex>>& vertices,
                                               double entry) {
    // Follows the same index rule as build(): 1.7 names vertex 1, and NaN is rejected.
    const double index = std::trunc(entry);
    if (!(index >= 0.0 && index < static_cast<double>(vertices.size())) || vertices[std::size_t(index)] == nullptr)
        throw QIRNO_Exception("Face entry " + std::to_string(entry) + " names no vertex!");
    return vertices[std::size_t(index)];
}

// The format must declare the three attributes and the record must hold them, because the triangle
// loop reads them unchecked.
bool can_take_tangent(const QIRNO_Vertex& v) {
    const QIRNO_VertexFormat& f = *v.VertexFormat;
    return f.Vertices && f.Normals && f.TextureCoords && v.Position && v.Normal && v.TextureCoord;
}

} // namespace

QIRNO_MeshBuilder& QIRNO_MeshBuilder::make_tangents() {
    if (PrimitiveType != qirno::detail::primitive_type_trianglelist)
        throw QIRNO_Exception(
            "Cannot build tangents and bitangents for meshes with primitive type other than pr_trianglelist!");
    const std::size_t faceCount = Faces.size();
    const std::size_t vertexCount = Vertices.size();
    // Tested before a record is touched; 7 entries would leave 1 over.
    if (faceCount % 3 != 0)
        throw QIRNO_Exception("Cannot build tangents: the last triangle has " + std::to_string(faceCount % 3) +
                              " of its 3 vertex indices!");

    std::vector<std::array<double, 3>> bitangents(vertexCount, {0.0, 0.0, 0.0});
    for (auto& vertex : Vertices) {
        if (vertex == nullptr)
            throw QIRNO_Exception("Cannot build tangents for a missing vertex record!");
        // Starting from zero keeps a repeated call from adding to earlier tangents.
        vertex->TangentW = QIRNO_Vec4(0.0);
    }

    for (std::size_t k = 0; k + 2 < faceCount; k += 3) {
        const double entries[3] = {Faces[k], Faces[k + 1], Faces[k + 2]};
        QIRNO_Vertex* v[3];
        for (int c = 0; c < 3; ++c) {
            v[c] = vertex_at(Vertices, entries[c]).get();
        }
        for (int c = 0; c < 3; ++c) {
            if (!can_take_tangent(*v[c]))
                throw QIRNO_Exception("Vertices, normals and texture coords are required to build tangents!");
        }
        double p[3][3], w[3][2];
        for (int c = 0; c < 3; ++c) {
            p[c][0] = v[c]->Position->X;
            p[c][1] = v[c]->Position->Y;
            p[c][2] = v[c]->Position->Z;
            w[c][0] = v[c]->TextureCoord->X;
            w[c][1] = v[c]->TextureCoord->Y;
        }
        // One result is added to all three corners, so a vertex shared by several triangles blends
        // their directions.
        const auto add = qirno::detail::triangle_tangent(p[0], p[1], p[2], w[0], w[1], w[2]);
        for (int c = 0; c < 3; ++c) {
            QIRNO_Vec4& t = *v[c]->TangentW;
            t.X += add.sx;
            t.Y += add.sy;
            t.Z += add.sz;
            // vertex_at has already checked this entry, so the truncated index is in range.
            auto& b = bitangents[std::size_t(std::trunc(entries[c]))];
            b[0] += add.tx;
            b[1] += add.ty;
            b[2] += add.tz;
        }
    }

    // Also visits vertices that no triangle uses; their sums are zero, but they still need a
    // normal.
    for (std::size_t i = 0; i < vertexCount; ++i) {
        QIRNO_Vertex& vertex = *Vertices[i];
        if (!vertex.Normal)
            throw QIRNO_Exception("Cannot build tangents for vertex " + std::to_string(i) + ", which has no normal!");
        const double n[3] = {vertex.Normal->X, vertex.Normal->Y, vertex.Normal->Z};
        QIRNO_Vec4& tw = *vertex.TangentW;
        const double t[3] = {tw.X, tw.Y, tw.Z};
        double frame[4];
        qirno::detail::tangent_frame(n, t, bitangents[i].data(), frame);
        tw = QIRNO_Vec4(frame[0], frame[1], frame[2], frame[3]);
    }
    return *this;
}
