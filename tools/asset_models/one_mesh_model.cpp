/*
 * Builds a complete model in memory around one vertex buffer, then writes it out and frees it. The
 * caller passes the result of one_mesh_model to save_and_destroy, after which its engine resources
 * are gone.
 */
#include "tools/asset_models/one_mesh_model.hpp"

#include "qirno/model/mesh.hpp"
#include "qirno/model/node.hpp"

#include "engine/gpu/vertex_buffer.hpp"

namespace qirno_tools {

std::shared_ptr<QIRNO_Model> one_mesh_model(const std::shared_ptr<QIRNO_VertexFormat>& format,
                                            std::span<const std::uint8_t> vertices, const std::string& nodeName,
                                            const std::string& materialName) {
    auto model = std::make_shared<QIRNO_Model>();
    auto mesh = std::make_shared<QIRNO_Mesh>(format, model);
    mesh->MaterialIndex = 0;
    mesh->VertexBuffer = gm::detail::vertex_buffer_create_from_bytes(vertices, format->Raw);
    model->Meshes.push_back(mesh);
    auto root = std::make_shared<QIRNO_Node>(model);
    root->Name = nodeName;
    root->Index = 0;
    // This is a position in model->Meshes, where the mesh was pushed first.
    root->Meshes.push_back(0);
    root->set_renderable();
    model->RootNode = root;
    model->NodeCount = 1;
    model->MaterialCount = 1;
    model->MaterialNames = {materialName};
    // One null entry keeps Materials as long as MaterialNames and MaterialCount.
    model->Materials = {nullptr};
    model->IsLoaded = true;
    return model;
}

void save_and_destroy(QIRNO_Model& model, const std::string& path) {
    try {
        model.to_file(path);
    } catch (...) {
        // Released here too, since the rethrow skips the call below.
        model.destroy();
        throw;
    }
    model.destroy();
}

} // namespace qirno_tools
