/*
 * Walks a node tree and sends each usable mesh down one of two paths: submit applies the material
 * and draws at once, render records a draw into the material's queue. A model forwards to its root
 * node, the node runs the shared walk, and the mesh does the final draw or record. Walks share one
 * stack in the render state, each working above the height it found. Immediate drawing hands
 * matrices over through the engine's world matrix, recording as shared arrays.
 */
#include "qirno/core/exception.hpp"
#include "qirno/materials/material.hpp"
#include "qirno/model/mesh.hpp"
#include "qirno/model/model.hpp"
#include "qirno/model/node.hpp"
#include "qirno/model/vertex_format.hpp"
#include "qirno/render/render_queue.hpp"
#include "qirno/render/render_state.hpp"
#include "qirno/shaders/base_shader.hpp"

#include "engine/core/matrix.hpp"
#include "engine/gpu/gpu_scopes.hpp"
#include "engine/gpu/vertex_submit.hpp"

#include <string>

// Drawing of meshes, node trees and models: at once (submit) or recorded
// into the materials' render queues (render).

namespace {

using Value = QIRNO_RenderValue;
using MaterialList = std::vector<std::shared_ptr<QIRNO_Material>>;

// The span only views the array, so the value must keep it alive while the span is in use. A null
// value or one of another kind gives an empty span.
std::span<const double> span_of(const Value* value) {
    const auto& array = value ? value->as_array() : nullptr;
    return array ? std::span<const double>(*array) : std::span<const double>();
}

// The walk's stack from where one walk began: on every way out, also a throw,
// the entries this walk left are dropped, so the next walk does not enter
// nodes of another model.
class RenderStackScope {
public:
    RenderStackScope() : stack_(qirno::detail::render_state().qirnoRenderStack), base_(stack_.size()) {}
    ~RenderStackScope() { stack_.resize(base_); }
    RenderStackScope(const RenderStackScope&) = delete;
    RenderStackScope& operator=(const RenderStackScope&) = delete;

    void push(QIRNO_Node* node) { stack_.push_back(node); }
    QIRNO_Node* pop() {
        // The height at construction acts as the floor: a walk begun with 5 entries on the stack
        // ends when it is back at 5, leaving those for the walk that pushed them.
        if (stack_.size() <= base_)
            return nullptr;
        QIRNO_Node* node = stack_.back();
        stack_.pop_back();
        return node;
    }

private:
    std::vector<QIRNO_Node*>& stack_;
    std::size_t base_;
};

// The walk both paths share. `draw` gets each mesh, its material, whether it
// is skinned, and for an unskinned one its node matrix (null for skinned).
template <class Draw>
void walk(QIRNO_Node& start, const MaterialList& materials, const Value* transform, const std::vector<double>& world,
          RenderStackScope& stack, Draw&& draw) {
    // The lock also keeps the model, and with it the mesh list referenced below, alive until the
    // walk ends.
    const auto model = start.Model.lock();
    if (model == nullptr)
        return;
    const auto& meshes = model->Meshes;
    const auto& transformArray = transform ? transform->as_array() : nullptr;
    std::vector<double> nodeMatrix(16);
    stack.push(&start);
    while (QIRNO_Node* node = stack.pop()) {
        // Children are pushed only after this check, so a hidden or non-renderable node takes its
        // whole subtree with it.
        if (!node->IsRenderable || !node->Visible)
            continue;
        bool nodeMatrixBuilt = false;
        for (const std::int64_t meshIndex : node->Meshes) {
            if (meshIndex < 0 || static_cast<std::size_t>(meshIndex) >= meshes.size() || !meshes[meshIndex])
                continue;
            QIRNO_Mesh& mesh = *meshes[meshIndex];
            const std::int64_t slot = mesh.MaterialIndex;
            if (slot < 0 || static_cast<std::size_t>(slot) >= materials.size() || !materials[slot])
                continue;
            const auto format = mesh.effective_vertex_format();
            const bool skinned = format && format->Bones;
            // The matrix is built at most once per node, when its first unskinned mesh turns up; a
            // node with only skinned meshes skips the work.
            if (!skinned && !nodeMatrixBuilt) {
                QIRNO_DualQuaternion nodeTransform = node->Transform;
                if (transformArray)
                    nodeTransform = QIRNO_DualQuaternion().FromArray(*transformArray, node->Index * 8);
                // row vectors: the node transform applies first
                gm::matrix_multiply(std::span<const double, 16>(nodeTransform.ToMatrix()),
                                    std::span<const double, 16>(world.data(), 16), std::span<double, 16>(nodeMatrix));
                nodeMatrixBuilt = true;
            }
            draw(mesh, materials[slot], skinned ? nullptr : &nodeMatrix);
        }
        // The stack is last in, first out: of children A and B, B and its whole subtree are
        // visited before A.
        for (const auto& child : node->Children)
            if (child)
                stack.push(child.get());
    }
}

} // namespace

QIRNO_Mesh& QIRNO_Mesh::submit(QIRNO_Material& material, const Value* transform, const Value* batchData) {
    const auto format = effective_vertex_format();
    // The material has to be applied before the current shader is read below, since the uniforms
    // go to that shader. When applying fails, nothing is drawn.
    if (format == nullptr || !material.apply(*format))
        return *this;
    auto* shader = dynamic_cast<QIRNO_BaseShader*>(qirno::detail::qirno_shader_current());
    const gm::Texture texture = material.BaseOpacity;
    if (shader) {
        shader->set_instance_id();
        shader->set_material_index(static_cast<double>(MaterialIndex));
        if (transform && !transform->is_undefined())
            shader->set_bones(span_of(transform));
    }
    if (batchData && !batchData->is_undefined()) {
        if (const auto& batches = batchData->as_array_list()) {
            // The same vertex buffer is drawn once per list element, so 3 arrays give 3 draws and
            // an empty list gives none.
            for (const auto& batch : *batches) {
                if (shader && batch)
                    shader->set_batch_data(*batch);
                gm::vertex_submit(VertexBuffer, PrimitiveType, texture);
            }
            return *this;
        }
        if (shader)
            shader->set_batch_data(span_of(batchData));
    }
    gm::vertex_submit(VertexBuffer, PrimitiveType, texture);
    return *this;
}

QIRNO_Mesh& QIRNO_Mesh::render(const std::shared_ptr<QIRNO_Material>& material, const Value* transform,
                               const Value* batchData, const std::shared_ptr<std::vector<double>>& matrix) {
    if (material == nullptr || material->RenderQueue == nullptr)
        return *this;
    QIRNO_RenderQueue& queue = *material->RenderQueue;
    const auto format = effective_vertex_format();
    const Value materialIndex(static_cast<double>(MaterialIndex));
    // Batch data takes precedence: with both given, the record carries the batch data and not the
    // transform. Recorded arrays are shared, so changing a transform array before replay still
    // alters the bones, while node matrices were already computed during the walk.
    if (batchData && !batchData->is_undefined())
        queue.draw_mesh_batched(VertexBuffer, format, PrimitiveType, materialIndex, material, matrix, *batchData);
    else if (transform && !transform->is_undefined())
        queue.draw_mesh_animated(VertexBuffer, format, PrimitiveType, materialIndex, material, matrix, *transform);
    else
        queue.draw_mesh(VertexBuffer, format, PrimitiveType, materialIndex, material, matrix);
    return *this;
}

QIRNO_Node& QIRNO_Node::submit(const MaterialList& materials, const Value* transform, const Value* batchData) {
    // the immediate walk puts the world matrix back on every way out
    const gm::MatrixScope world(gm::matrix_world);
    const std::vector<double>& saved = world.saved();
    RenderStackScope stack;
    walk(*this, materials, transform, saved, stack,
         [&](QIRNO_Mesh& mesh, const std::shared_ptr<QIRNO_Material>& material, const std::vector<double>* node) {
             // Set for every mesh, because the one before may have left another node's matrix in
             // place; a skinned mesh needs the saved world matrix back.
             gm::matrix_set(gm::matrix_world, node ? *node : saved);
             mesh.submit(*material, transform, batchData);
         });
    return *this;
}

QIRNO_Node& QIRNO_Node::render(const MaterialList& materials, const Value* transform, const Value* batchData,
                               const std::vector<double>& matrix) {
    // every node matrix is made from it, 16 elements read
    if (matrix.size() != 16)
        throw QIRNO_Exception("A world matrix has 16 elements, not " + std::to_string(matrix.size()) + "!");
    RenderStackScope stack;
    // skinned meshes of the walk share the model's matrix; each node matrix
    // is an array of its own, as the records keep them
    const auto modelMatrix = std::make_shared<std::vector<double>>(matrix);
    walk(*this, materials, transform, *modelMatrix, stack,
         [&](QIRNO_Mesh& mesh, const std::shared_ptr<QIRNO_Material>& material, const std::vector<double>* node) {
             // The walk overwrites its matrix buffer at the next node, so a record pointing at it
             // would replay with a later node's placement.
             mesh.render(material, transform, batchData,
                         node ? std::make_shared<std::vector<double>>(*node) : modelMatrix);
         });
    return *this;
}

QIRNO_Model& QIRNO_Model::submit(const MaterialList* materials, const Value* transform, const Value* batchData) {
    if (RootNode)
        RootNode->submit(materials ? *materials : Materials, transform, batchData);
    return *this;
}

QIRNO_Model& QIRNO_Model::render(const MaterialList* materials, const Value* transform, const Value* batchData,
                                 const std::vector<double>* matrix) {
    if (RootNode == nullptr)
        return *this;
    // Without a given matrix, the world matrix is read now, so changing it between recording and
    // replay does not move the recorded meshes.
    const std::vector<double> world = matrix ? *matrix : gm::matrix_get(gm::matrix_world);
    RootNode->render(materials ? *materials : Materials, transform, batchData, world);
    return *this;
}
