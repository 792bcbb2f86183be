#pragma once

#include "qirno/core/class.hpp"
#include "qirno/math/vec2.hpp"
#include "qirno/math/vec3.hpp"
#include "qirno/math/vec4.hpp"
#include "qirno/model/vertex_format.hpp"

#include "engine/gpu/vertex_buffer.hpp"

#include <memory>
#include <optional>

// One vertex while a mesh is assembled: exactly the attributes its format
// selects, as public members that importers and the tangent generation edit
// in place. An attribute the format leaves out is empty (std::nullopt).
// There is no member for second texture coordinates.
class QIRNO_Vertex : public QIRNO_Class {
public:
    static constexpr const char* ClassName_ = "QIRNO_Vertex";
    static constexpr QIRNO_ClassRecord ClassRecord_{ClassName_, &QIRNO_Class::ClassRecord_};

    // `vertexFormat` is shared, not copied; a null format is a QIRNO_Exception.
    explicit QIRNO_Vertex(std::shared_ptr<QIRNO_VertexFormat> vertexFormat);

    std::shared_ptr<QIRNO_VertexFormat> VertexFormat;
    std::optional<QIRNO_Vec3> Position;
    // Z is up by default.
    std::optional<QIRNO_Vec3> Normal;
    std::optional<QIRNO_Vec2> TextureCoord;
    // Bits 0-7 red, 8-15 green, 16-23 blue, 24-31 alpha (0-255); 0 is
    // transparent black.
    std::optional<double> Color;
    // Tangent in X, Y, Z, the bitangent's sign in W.
    std::optional<QIRNO_Vec4> TangentW;
    // Up to four bone indices, held as reals, and their weights in the same order.
    std::optional<QIRNO_Vec4> Bones;
    std::optional<QIRNO_Vec4> Weights;
    std::optional<double> Id;

    // Appends this vertex, whole, to `vertexBuffer`, which the caller has
    // begun with the engine format of `vertexFormat` (this vertex's own when
    // null). A target with an attribute this vertex's format lacks, or with
    // second texture coordinates, which a vertex cannot give, throws
    // "Vertex formats are not compatible!" before anything is written;
    // attributes the target lacks are skipped. Returns this vertex.
    QIRNO_Vertex& to_vertex_buffer(gm::VertexBuffer vertexBuffer,
                                   const std::shared_ptr<QIRNO_VertexFormat>& vertexFormat = nullptr);
};
