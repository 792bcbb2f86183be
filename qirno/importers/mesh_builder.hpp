#pragma once

#include "qirno/core/class.hpp"
#include "qirno/importers/vertex.hpp"
#include "qirno/model/mesh.hpp"

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

// Assembles one mesh from vertex records and face indices. Vertices and faces
// are only ever appended; build() writes one vertex per face entry into a new,
// unindexed vertex buffer that the returned mesh owns.
class QIRNO_MeshBuilder : public QIRNO_Class {
public:
    static constexpr const char* ClassName_ = "QIRNO_MeshBuilder";
    static constexpr QIRNO_ClassRecord ClassRecord_{ClassName_, &QIRNO_Class::ClassRecord_};

    // The engine primitive type the mesh is drawn with: a triangle list
    // unless given.
    explicit QIRNO_MeshBuilder(std::optional<int> primitiveType = std::nullopt);

    int PrimitiveType = qirno::detail::primitive_type_trianglelist;
    // Shared, not copied: a record's position is its vertex index.
    std::vector<std::shared_ptr<QIRNO_Vertex>> Vertices;
    // Vertex indices, not checked when added; every three make a triangle of
    // a triangle list.
    std::vector<double> Faces;

    // Appends the record; returns its vertex index.
    std::int64_t add_vertex(std::shared_ptr<QIRNO_Vertex> vertex);
    // Appends the indices in order; returns the position in Faces of the
    // first of them (the size of Faces before the call).
    std::int64_t add_face(std::initializer_list<double> indices);
    template <class... I>
    std::int64_t add_face(I... indices) {
        return add_face({static_cast<double>(indices)...});
    }

    // Gives every vertex a unit tangent orthogonal to its normal and the
    // bitangent's sign, from the positions and first texture coordinates of
    // the triangles that use it. Throws "Cannot build tangents and bitangents
    // for meshes with primitive type other than pr_trianglelist!" (nothing
    // changed) or "Vertices, normals and texture coords are required to build
    // tangents!". Returns this builder.
    QIRNO_MeshBuilder& make_tangents();

    // A new mesh of `vertexFormat` (the first vertex's when null), its buffer
    // holding the vertex of every Faces entry in order. Without vertices, or
    // with an entry that names no vertex, throws a QIRNO_Exception; a vertex
    // that does not fit the format throws what to_vertex_buffer throws. On
    // any failure no buffer is left behind. The builder stays as it was.
    std::shared_ptr<QIRNO_Mesh> build(const std::shared_ptr<QIRNO_VertexFormat>& vertexFormat = nullptr) const;

    // Runs the destroy actions and empties both lists; the records stay with
    // whoever else holds them.
    void destroy() override;
};
