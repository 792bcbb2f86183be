#pragma once

#include "qirno/core/class.hpp"

#include "engine/gpu/vertex_buffer.hpp"

#include <memory>
#include <optional>
#include <vector>

class QIRNO_Material;
class QIRNO_Mesh;
class QIRNO_Model;
class QIRNO_VertexFormat;

// Geometry that does not move, merged into one vertex buffer drawn with one
// material in one call. Models are added with a matrix; their vertices are
// transformed once, when added. Use: start, add any number of times, finish,
// optionally freeze, then submit or render; destroy once.
//
// Per vertex the batch writes, each only when the source has it: position
// (moved by the matrix), normal (by the inverse transpose, renormalised, so
// that non-uniform scales keep it perpendicular), texture coordinates,
// colour (the stored red, green, blue, alpha bytes unchanged) and tangent
// (turned as a direction and renormalised; its handedness flips when the
// matrix mirrors). Second texture coordinates, bones and ids are dropped, so
// the batch's format must describe exactly the rest.
class QIRNO_StaticBatch : public QIRNO_Class {
public:
    static constexpr const char* ClassName_ = "QIRNO_StaticBatch";
    static constexpr QIRNO_ClassRecord ClassRecord_{ClassName_, &QIRNO_Class::ClassRecord_};

    explicit QIRNO_StaticBatch(std::shared_ptr<QIRNO_VertexFormat> vertexFormat);

    // Begins writing the buffer. Returns this batch.
    QIRNO_StaticBatch& start();
    // Appends every mesh of `model`, in order, each decoded by its own format
    // (the model's when it has none) and moved by `matrix` (16 reals, row
    // vectors). A mesh of another primitive type than the first throws
    // QIRNO_Exception "Cannot add a mesh to a static batch with a different
    // primitive type!" before anything of it is written; earlier meshes stay.
    // A mesh without a format or whose bytes do not hold whole vertices
    // throws QIRNO_Exception naming it, also before it is written.
    QIRNO_StaticBatch& add(const QIRNO_Model& model, const std::vector<double>& matrix);
    // Ends writing. Returns this batch.
    QIRNO_StaticBatch& finish();
    QIRNO_StaticBatch& freeze();
    // Applies the material for the batch's format and draws at once with the
    // engine's world matrix; nothing when the material does not apply.
    QIRNO_StaticBatch& submit(QIRNO_Material& material);
    // Records one draw into the material's queue: material index -1 and the
    // engine's world matrix of the moment.
    QIRNO_StaticBatch& render(const std::shared_ptr<QIRNO_Material>& material);
    // Deletes the buffer (once).
    void destroy() override;

    gm::VertexBuffer vertex_buffer() const { return vertexBuffer_; }
    const std::shared_ptr<QIRNO_VertexFormat>& vertex_format() const { return vertexFormat_; }
    // None until the first mesh is added.
    std::optional<int> primitive_type() const { return primitiveType_; }

private:
    void write_mesh_(const QIRNO_Mesh& mesh, const QIRNO_VertexFormat& format, const std::vector<double>& matrix);

    gm::VertexBuffer vertexBuffer_;
    std::shared_ptr<QIRNO_VertexFormat> vertexFormat_;
    std::optional<int> primitiveType_;
};
