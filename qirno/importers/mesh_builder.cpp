/*
 * Collects shared vertex records and face indices, then expands them into an unindexed vertex
 * buffer: a vertex named by four face entries is written four times. Indices are first checked in
 * build(), so faces may be added before their vertices.
 */
#include "qirno/importers/mesh_builder.hpp"

#include "qirno/core/exception.hpp"

#include <cmath>
#include <string>

QIRNO_MeshBuilder::QIRNO_MeshBuilder(std::optional<int> primitiveType)
    : PrimitiveType(primitiveType.value_or(qirno::detail::primitive_type_trianglelist)) {
    inherit_(ClassRecord_);
}

std::int64_t QIRNO_MeshBuilder::add_vertex(std::shared_ptr<QIRNO_Vertex> vertex) {
    Vertices.push_back(std::move(vertex));
    return static_cast<std::int64_t>(Vertices.size()) - 1;
}

std::int64_t QIRNO_MeshBuilder::add_face(std::initializer_list<double> indices) {
    const auto first = static_cast<std::int64_t>(Faces.size());
    Faces.insert(Faces.end(), indices.begin(), indices.end());
    return first;
}

std::shared_ptr<QIRNO_Mesh> QIRNO_MeshBuilder::build(const std::shared_ptr<QIRNO_VertexFormat>& vertexFormat) const {
    if (Vertices.empty() || Vertices.front() == nullptr)
        throw QIRNO_Exception("Cannot build a mesh without vertices!");
    const auto& format = vertexFormat ? vertexFormat : Vertices.front()->VertexFormat;

    // This owner frees the engine buffer if a face entry or to_vertex_buffer throws below.
    gm::UniqueVertexBuffer buffer(gm::vertex_create_buffer());
    gm::vertex_begin(buffer.get(), format->Raw);
    for (const double entry : Faces) {
        const double index = std::trunc(entry);
        // The negated test also rejects NaN. An entry of 2.9 truncates to vertex 2.
        if (!(index >= 0.0 && index < static_cast<double>(Vertices.size())) || Vertices[std::size_t(index)] == nullptr)
            throw QIRNO_Exception("Face entry " + std::to_string(entry) + " names no vertex!");
        Vertices[std::size_t(index)]->to_vertex_buffer(buffer.get(), format);
    }
    gm::vertex_end(buffer.get());

    auto mesh = std::make_shared<QIRNO_Mesh>(format);
    mesh->PrimitiveType = PrimitiveType;
    // Released only once the mesh exists, so a failure to create it still frees the buffer.
    mesh->VertexBuffer = buffer.release();
    return mesh;
}

void QIRNO_MeshBuilder::destroy() {
    QIRNO_Class::destroy();
    Vertices.clear();
    Faces.clear();
}
