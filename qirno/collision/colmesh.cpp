/*
 * Reads triangles out of vertex buffers and passes them to a callback as nine reals each. Both
 * entry points have checked_stride vet a mesh before hand_over reads it. For a model, a first pass
 * walks the nodes and records each mesh with its stride, and a second pass hands the recorded
 * meshes over, so a bad node or mesh is found while the collision mesh is still untouched.
 */
#include "qirno/collision/colmesh.hpp"

#include "qirno/core/exception.hpp"

#include "engine/core/buffer.hpp"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace qirno::detail {

namespace {

// Three four-byte floats; it must match the size of the position array that hand_over copies into.
constexpr std::int64_t position_bytes = 12;

// The stride of the mesh's vertices, once the mesh is known to have vertex
// data with positions; anything else throws, naming the function.
std::int64_t checked_stride(const QIRNO_Mesh& mesh, const char* function) {
    const auto format = mesh.effective_vertex_format();
    if (format == nullptr)
        throw QIRNO_Exception(std::string(function) + ": the mesh has no vertex format!");
    // hand_over reads a position from the start of every vertex without looking at the format
    // again, so a format lacking one has to be refused here.
    if (!format->Vertices)
        throw QIRNO_Exception(std::string(function) + ": the mesh's vertex format has no positions!");
    if (mesh.VertexBuffer.is_none() || !gm::vertex_buffer_exists(mesh.VertexBuffer))
        throw QIRNO_Exception(std::string(function) + ": the mesh has no vertex buffer!");
    return format->get_byte_size();
}

// Checks nothing itself: stride must come from checked_stride for this same mesh, as it is both a
// divisor and the step between vertices.
void hand_over(const QIRNO_Mesh& mesh, std::int64_t stride, const ColmeshSink& addTriangle,
               const QIRNO_ColmeshTransform& transform) {
    // a copy, so that whatever addTriangle does to the mesh cannot move the bytes under us
    const gm::UniqueBuffer copy(gm::buffer_create_from_vertex_buffer(mesh.VertexBuffer, gm::buffer_fixed, 1));
    const std::span<const std::uint8_t> bytes = gm::buffer_get_bytes(copy.get());
    // Both divisions round down: 256 bytes at a stride of 32 are 8 vertices, hence 2 triangles,
    // and the last 2 vertices are never read.
    const std::int64_t triangles = (static_cast<std::int64_t>(bytes.size()) / stride) / 3;

    std::array<double, 9> triangle{};
    const std::uint8_t* vertex = bytes.data();
    for (std::int64_t t = 0; t < triangles; ++t) {
        for (int k = 0; k < 3; ++k, vertex += stride) {
            float position[3];
            // Copied rather than read through a float pointer, since a byte address promises no
            // float alignment.
            std::memcpy(position, vertex, position_bytes);
            triangle[3 * k] = position[0];
            triangle[3 * k + 1] = position[1];
            triangle[3 * k + 2] = position[2];
        }
        // An empty std::function tests false here; calling it would throw std::bad_function_call.
        if (transform) {
            for (int k = 0; k < 3; ++k) {
                const std::array<double, 3> moved =
                    transform(triangle[3 * k], triangle[3 * k + 1], triangle[3 * k + 2]);
                triangle[3 * k] = moved[0];
                triangle[3 * k + 1] = moved[1];
                triangle[3 * k + 2] = moved[2];
            }
        }
        addTriangle(triangle);
    }
}

} // namespace

void colmesh_missing(const char* function) {
    throw QIRNO_Exception(std::string(function) + ": the collision mesh is undefined!");
}

void mesh_to_colmesh(const QIRNO_Mesh& mesh, const ColmeshSink& addTriangle, const QIRNO_ColmeshTransform& transform) {
    // The stride argument is evaluated before hand_over starts, so a faulty mesh throws with no
    // triangle added.
    hand_over(mesh, checked_stride(mesh, "qirno_mesh_to_colmesh"), addTriangle, transform);
}

void model_to_colmesh(const QIRNO_Model& model, const ColmeshSink& addTriangle,
                      const QIRNO_ColmeshTransform& transform) {
    constexpr const char* function = "qirno_model_to_colmesh";
    if (model.RootNode == nullptr)
        throw QIRNO_Exception(std::string(function) + ": the model has no root node!");

    // the whole walk is checked before the first triangle goes out
    struct Visit {
        // Borrowed from the model, so the callbacks must not drop a mesh from it or change its
        // vertex format before the second pass is over.
        const QIRNO_Mesh* mesh;
        std::int64_t stride;
    };
    std::vector<Visit> visits;
    std::vector<const QIRNO_Node*> stack{model.RootNode.get()};
    while (!stack.empty()) {
        const QIRNO_Node* node = stack.back();
        stack.pop_back();
        // Skipping before the children are pushed is what hides the subtree. It also leaves that
        // subtree unchecked: a bad mesh index below a hidden node raises nothing.
        if (!node->IsRenderable || !node->Visible)
            continue;
        for (const std::int64_t index : node->Meshes) {
            // The range is tested before the slot is read, and a null slot counts as a mesh the
            // model lacks.
            if (index < 0 || index >= static_cast<std::int64_t>(model.Meshes.size()) || model.Meshes[index] == nullptr)
                throw QIRNO_Exception(std::string(function) + ": node \"" + node->Name + "\" lists mesh " +
                                      std::to_string(index) + ", which the model does not have!");
            const QIRNO_Mesh& mesh = *model.Meshes[index];
            visits.push_back({&mesh, checked_stride(mesh, function)});
        }
        for (const auto& child : node->Children) {
            if (child == nullptr)
                throw QIRNO_Exception(std::string(function) + ": node \"" + node->Name + "\" has an undefined child!");
            // The last child pushed is popped first: a root with children A and B is visited as
            // root, B with all its descendants, then A.
            stack.push_back(child.get());
        }
    }
    for (const Visit& v : visits) hand_over(*v.mesh, v.stride, addTriangle, transform);
}

} // namespace qirno::detail
