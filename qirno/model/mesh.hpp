#pragma once

#include "qirno/core/class.hpp"
#include "qirno/math/vec3.hpp"
#include "qirno/model/vertex_format.hpp"

#include "engine/core/buffer.hpp"
#include "engine/gpu/vertex_buffer.hpp"

#include <cstdint>
#include <memory>
#include <optional>

class QIRNO_Material;
class QIRNO_Model;
class QIRNO_RenderValue;

// The engine's primitive-type codes a mesh can be drawn with.
namespace qirno::detail {
constexpr int primitive_type_trianglelist = 4;
bool primitive_type_is_valid(std::int64_t type);
} // namespace qirno::detail

// One drawable piece of a model: a vertex buffer, which it owns, the format of
// its vertices, which it shares, and the slot of its material in the model.
class QIRNO_Mesh : public QIRNO_Class {
public:
    static constexpr const char* ClassName_ = "QIRNO_Mesh";
    static constexpr QIRNO_ClassRecord ClassRecord_{ClassName_, &QIRNO_Class::ClassRecord_};

    explicit QIRNO_Mesh(std::shared_ptr<QIRNO_VertexFormat> vertexFormat = nullptr,
                        std::weak_ptr<QIRNO_Model> model = {});

    // The owning model; not owned. Its VersionMinor decides the record layout
    // and its VertexFormat serves a mesh without a format of its own.
    std::weak_ptr<QIRNO_Model> Model;
    // Slot in the model's Materials.
    std::int64_t MaterialIndex = 0;
    // Corners of the bounding box in model space; absent before minor version 1.
    std::optional<QIRNO_Vec3> BboxMin;
    std::optional<QIRNO_Vec3> BboxMax;
    // Owned; none when the mesh has no vertex data.
    gm::VertexBuffer VertexBuffer;
    // Shared; null when the model's format applies.
    std::shared_ptr<QIRNO_VertexFormat> VertexFormat;
    int PrimitiveType = qirno::detail::primitive_type_trianglelist;
    bool Frozen = false;

    // Gives `dest` this mesh's data and a duplicate of its vertex buffer,
    // deleting the destination's old buffer first; `dest.Frozen` is left as it
    // is. A frozen source cannot be read back: that is the engine's error.
    // Returns this mesh.
    QIRNO_Mesh& copy(QIRNO_Mesh& dest);
    // A new, unfrozen mesh with the same format and model, copied from this one.
    std::shared_ptr<QIRNO_Mesh> clone();
    // Reads one mesh record, in the layout of Model's minor version, at the
    // buffer's position.
    QIRNO_Mesh& from_buffer(gm::Buffer buffer);
    // Writes one mesh record; a mesh without vertex data writes a count of 0.
    QIRNO_Mesh& to_buffer(gm::Buffer buffer);
    QIRNO_Mesh& freeze();
    // Runs the destroy actions, then deletes the vertex buffer.
    void destroy() override;

    // Drawing (bodies with the render queues). `transform` (a bone or node
    // transform array, 8 reals a node index) and `batchData` (one batch's
    // reals, or one array per batch) are optional and borrowed.
    // Applies the material for the mesh's format and draws the buffer at
    // once with the engine's world matrix: once, or once per batch. A
    // material that does not apply in the current pass draws nothing.
    QIRNO_Mesh& submit(QIRNO_Material& material, const QIRNO_RenderValue* transform = nullptr,
                       const QIRNO_RenderValue* batchData = nullptr);
    // Records the draw into the material's queue with `matrix` (16 reals,
    // kept by the record): batched with batch data, else animated with a
    // transform array, else plain.
    QIRNO_Mesh& render(const std::shared_ptr<QIRNO_Material>& material, const QIRNO_RenderValue* transform,
                       const QIRNO_RenderValue* batchData, const std::shared_ptr<std::vector<double>>& matrix);

    // The format the vertices are laid out in: the mesh's own, else the model's.
    std::shared_ptr<QIRNO_VertexFormat> effective_vertex_format() const;
};
