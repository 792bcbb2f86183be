#pragma once

// Hand the triangles of a mesh, or of a whole model, to a collision mesh of
// an outside library: any object with an addTriangle member taking the nine
// reals of one triangle (X, Y, Z of each vertex, in the stored winding).
// The array is refilled for the next triangle, so addTriangle must copy what
// it keeps.

#include "qirno/model/mesh.hpp"
#include "qirno/model/model.hpp"

#include <array>
#include <concepts>
#include <functional>
#include <memory>

// The outside library's colmesh_matrix_transform_vertex bound to the
// caller's transform: given a vertex's X, Y and Z, its transformed X, Y and
// Z. Empty when no transform is wanted.
using QIRNO_ColmeshTransform = std::function<std::array<double, 3>(double x, double y, double z)>;

// A collision mesh as the adapters see it.
template <class C>
concept QIRNO_Colmesh = requires(C& colmesh, const std::array<double, 9>& triangle) {
    colmesh.addTriangle(triangle);
};

namespace qirno::detail {

using ColmeshSink = std::function<void(const std::array<double, 9>& triangle)>;

void mesh_to_colmesh(const QIRNO_Mesh& mesh, const ColmeshSink& addTriangle, const QIRNO_ColmeshTransform& transform);
void model_to_colmesh(const QIRNO_Model& model, const ColmeshSink& addTriangle,
                      const QIRNO_ColmeshTransform& transform);

[[noreturn]] void colmesh_missing(const char* function);

template <QIRNO_Colmesh C>
ColmeshSink colmesh_sink(C& colmesh) {
    return [&colmesh](const std::array<double, 9>& triangle) { colmesh.addTriangle(triangle); };
}

} // namespace qirno::detail

// Every three consecutive vertices of the mesh's vertex buffer make one
// triangle, whatever its primitive type; one or two left over are ignored.
// Only the positions are read (the first three floats of each vertex, the
// stride being that of the mesh's format), passed through `transform` when
// given. A mesh without vertex data, format or positions, or whose vertex
// buffer no longer exists, throws a QIRNO_Exception before anything is
// added. An exception from addTriangle or the transform ends the call; the
// triangles added before it stay added.
template <QIRNO_Colmesh C>
void qirno_mesh_to_colmesh(const QIRNO_Mesh& mesh, C& colmesh, const QIRNO_ColmeshTransform& transform = {}) {
    qirno::detail::mesh_to_colmesh(mesh, qirno::detail::colmesh_sink(colmesh), transform);
}

// Every mesh of every node that is renderable and visible, depth first, a
// node before its children and the children from the last to the first; a
// hidden or non-renderable node hides its whole subtree. A mesh listed by
// two nodes is handed over twice. Node transforms are not applied: every
// mesh goes over in its own vertex space, changed only by `transform`. A
// model without a root node, or a node listing a mesh the model does not
// have, throws a QIRNO_Exception before anything is added.
template <QIRNO_Colmesh C>
void qirno_model_to_colmesh(const QIRNO_Model& model, C& colmesh, const QIRNO_ColmeshTransform& transform = {}) {
    qirno::detail::model_to_colmesh(model, qirno::detail::colmesh_sink(colmesh), transform);
}

// The same, for a collision mesh held by pointer; a null one throws a
// QIRNO_Exception.
template <QIRNO_Colmesh C>
void qirno_mesh_to_colmesh(const QIRNO_Mesh& mesh, const std::shared_ptr<C>& colmesh,
                           const QIRNO_ColmeshTransform& transform = {}) {
    if (colmesh == nullptr)
        qirno::detail::colmesh_missing("qirno_mesh_to_colmesh");
    qirno_mesh_to_colmesh(mesh, *colmesh, transform);
}
template <QIRNO_Colmesh C>
void qirno_model_to_colmesh(const QIRNO_Model& model, const std::shared_ptr<C>& colmesh,
                            const QIRNO_ColmeshTransform& transform = {}) {
    if (colmesh == nullptr)
        qirno::detail::colmesh_missing("qirno_model_to_colmesh");
    qirno_model_to_colmesh(model, *colmesh, transform);
}
