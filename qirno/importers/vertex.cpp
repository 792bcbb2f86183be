/*
 * Builds a vertex whose filled members follow the flags of its shared format, then writes them to
 * an engine vertex buffer in a fixed order. The constructor gives each selected attribute a
 * default that callers may edit, and the write compares format flags before it reads a member.
 * Reads go through one helper that throws when a member is empty.
 */
#include "qirno/importers/vertex.hpp"

#include "qirno/core/exception.hpp"

#include <cstdint>
#include <string>

namespace {

// Returns a reference into the vertex rather than a copy. Format flags alone do not prove a member
// is filled, since the members are public and can be emptied after construction, and dereferencing
// an empty optional is undefined.
template <class T>
const T& attribute(const std::optional<T>& member, const char* name) {
    if (!member)
        throw QIRNO_Exception(std::string("Vertex has no ") + name + " to write!");
    return *member;
}

} // namespace

QIRNO_Vertex::QIRNO_Vertex(std::shared_ptr<QIRNO_VertexFormat> vertexFormat) : VertexFormat(std::move(vertexFormat)) {
    inherit_(ClassRecord_);
    // Tests the member because the parameter has been moved from and is null by now.
    if (VertexFormat == nullptr)
        throw QIRNO_Exception("A vertex needs a vertex format!");
    const QIRNO_VertexFormat& f = *VertexFormat;
    if (f.Vertices)
        Position = QIRNO_Vec3(0.0, 0.0, 0.0);
    if (f.Normals)
        Normal = QIRNO_Vec3(0.0, 0.0, 1.0);
    if (f.TextureCoords)
        TextureCoord = QIRNO_Vec2(0.0, 0.0);
    if (f.Colors)
        Color = 0.0;
    if (f.TangentW)
        TangentW = QIRNO_Vec4(1.0, 0.0, 0.0, 1.0);
    if (f.Bones) {
        Bones = QIRNO_Vec4(0.0);
        Weights = QIRNO_Vec4(0.0);
    }
    if (f.Ids)
        Id = 0.0;
}

QIRNO_Vertex& QIRNO_Vertex::to_vertex_buffer(gm::VertexBuffer vertexBuffer,
                                             const std::shared_ptr<QIRNO_VertexFormat>& vertexFormat) {
    const QIRNO_VertexFormat& own = *VertexFormat;
    const QIRNO_VertexFormat& target = vertexFormat ? *vertexFormat : own;
    // a vertex has no second texture coordinates, and leaving their 8 bytes
    // out would shift every later vertex of the buffer
    if (target.TextureCoords2)
        throw QIRNO_Exception("Vertex formats are not compatible!");
    // With a null argument the target is the vertex's own format, so no attribute can be missing.
    if (vertexFormat) {
        const bool missing = (target.Vertices && !own.Vertices) || (target.Normals && !own.Normals) ||
                             (target.TextureCoords && !own.TextureCoords) || (target.Colors && !own.Colors) ||
                             (target.TangentW && !own.TangentW) || (target.Bones && !own.Bones) ||
                             (target.Ids && !own.Ids);
        if (missing)
            throw QIRNO_Exception("Vertex formats are not compatible!");
    }

    // The order of these blocks is part of the buffer's layout and has to match the order of
    // attributes in the engine format.
    if (target.Vertices) {
        const auto& p = attribute(Position, "Position");
        gm::vertex_position_3d(vertexBuffer, p.X, p.Y, p.Z);
    }
    if (target.Normals) {
        const auto& n = attribute(Normal, "Normal");
        gm::vertex_normal(vertexBuffer, n.X, n.Y, n.Z);
    }
    if (target.TextureCoords) {
        const auto& uv = attribute(TextureCoord, "TextureCoord");
        gm::vertex_texcoord(vertexBuffer, uv.X, uv.Y);
    }
    if (target.Colors) {
        // the engine colour in the low 24 bits, the alpha byte above them;
        // a value outside 64 bits keeps only what a conversion can give
        const double c = attribute(Color, "Color");
        // NaN and values beyond 9.2e18 either way become 0, as casting them would be undefined.
        // For example, 2164195328 (0x80FF0000) gives colour 16711680 and alpha 128 / 255, about
        // 0.502.
        const auto bits = static_cast<std::uint64_t>(static_cast<std::int64_t>(c >= -9.2e18 && c <= 9.2e18 ? c : 0.0));
        gm::vertex_colour(vertexBuffer, static_cast<double>(bits & 0xFFFFFFu),
                          static_cast<double>((bits >> 24) & 255u) / 255.0);
    }
    if (target.TangentW) {
        const auto& t = attribute(TangentW, "TangentW");
        gm::vertex_float4(vertexBuffer, t.X, t.Y, t.Z, t.W);
    }
    if (target.Bones) {
        const auto& b = attribute(Bones, "Bones");
        const auto& w = attribute(Weights, "Weights");
        gm::vertex_float4(vertexBuffer, b.X, b.Y, b.Z, b.W);
        gm::vertex_float4(vertexBuffer, w.X, w.Y, w.Z, w.W);
    }
    if (target.Ids)
        gm::vertex_float1(vertexBuffer, attribute(Id, "Id"));
    return *this;
}
