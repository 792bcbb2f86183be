/*
 * Manages a mesh's life around the vertex buffer it owns: copying, freezing and deleting it, with
 * a none handle marking a mesh that has nothing to free. Copying goes through the buffer's bytes,
 * so a source with vertices needs a format, its own or its model's, to lay the duplicate out in.
 */
#include "qirno/model/mesh.hpp"

#include "qirno/model/model.hpp"

bool qirno::detail::primitive_type_is_valid(std::int64_t type) {
    return type >= gm::pr_pointlist && type <= gm::pr_trianglefan;
}

QIRNO_Mesh::QIRNO_Mesh(std::shared_ptr<QIRNO_VertexFormat> vertexFormat, std::weak_ptr<QIRNO_Model> model)
    : Model(std::move(model)), VertexFormat(std::move(vertexFormat)) {
    inherit_(ClassRecord_);
}

std::shared_ptr<QIRNO_VertexFormat> QIRNO_Mesh::effective_vertex_format() const {
    if (VertexFormat)
        return VertexFormat;
    // The model is held weakly, so a mesh that outlives it and has no format of its own gets null.
    if (const auto model = Model.lock())
        return model->VertexFormat;
    return nullptr;
}

QIRNO_Mesh& QIRNO_Mesh::copy(QIRNO_Mesh& dest) {
    dest.Model = Model;
    dest.MaterialIndex = MaterialIndex;
    dest.BboxMin = BboxMin;
    dest.BboxMax = BboxMax;
    if (!dest.VertexBuffer.is_none()) {
        gm::vertex_delete_buffer(dest.VertexBuffer);
        dest.VertexBuffer = gm::VertexBuffer();
    }
    if (!VertexBuffer.is_none()) {
        const auto format = effective_vertex_format();
        if (format == nullptr)
            throw QIRNO_Exception("Mesh has no vertex format to copy its vertices in!");
        const gm::UniqueBuffer bytes(gm::buffer_create_from_vertex_buffer(VertexBuffer, gm::buffer_fixed, 1));
        dest.VertexBuffer = gm::vertex_create_buffer_from_buffer(bytes.get(), format->Raw);
    }
    // Copies the mesh's own format, which may be null, and not the effective one used above, so
    // the duplicate still falls back to its model.
    dest.VertexFormat = VertexFormat;
    dest.PrimitiveType = PrimitiveType;
    return *this;
}

std::shared_ptr<QIRNO_Mesh> QIRNO_Mesh::clone() {
    auto mesh = std::make_shared<QIRNO_Mesh>(VertexFormat, Model);
    copy(*mesh);
    return mesh;
}

QIRNO_Mesh& QIRNO_Mesh::freeze() {
    if (!Frozen) {
        if (!VertexBuffer.is_none())
            gm::vertex_freeze(VertexBuffer);
        Frozen = true;
    }
    return *this;
}

void QIRNO_Mesh::destroy() {
    QIRNO_Class::destroy();
    if (!VertexBuffer.is_none()) {
        gm::vertex_delete_buffer(VertexBuffer);
        // a second destroy must not delete the handle again
        VertexBuffer = gm::VertexBuffer();
    }
}
