#pragma once

// A flat square in the xy plane, facing +z, in the library's default static
// format: one mesh of two triangles, every vertex one colour, under one
// material. The examples build their floors and cards from it.

#include "qirno.hpp"

#include <array>
#include <memory>

namespace examples {

struct Rgba {
    double r, g, b, a;
};

inline std::shared_ptr<QIRNO_Model> make_square_model(const std::shared_ptr<QIRNO_Material>& material, double halfSide,
                                                      Rgba colour) {
    const auto format = qirno::detail::qirno_vformat_default();
    auto mesh = std::make_shared<QIRNO_Mesh>(format);
    mesh->VertexBuffer = gm::vertex_create_buffer();
    gm::vertex_begin(mesh->VertexBuffer, format->Raw);
    for (const auto& corner : {std::array<double, 2>{-1, -1}, {1, -1}, {1, 1}, {-1, -1}, {1, 1}, {-1, 1}}) {
        gm::vertex_position_3d(mesh->VertexBuffer, corner[0] * halfSide, corner[1] * halfSide, 0);
        gm::vertex_normal(mesh->VertexBuffer, 0, 0, 1);
        gm::vertex_texcoord(mesh->VertexBuffer, 0.5, 0.5);
        gm::vertex_float4(mesh->VertexBuffer, colour.r, colour.g, colour.b, colour.a);
    }
    gm::vertex_end(mesh->VertexBuffer);
    auto model = std::make_shared<QIRNO_Model>();
    model->Meshes.push_back(mesh);
    model->RootNode = std::make_shared<QIRNO_Node>(model);
    model->RootNode->Meshes = {0};
    model->RootNode->set_renderable();
    model->Materials = {material};
    return model;
}

} // namespace examples
