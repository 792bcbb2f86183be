#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/handle.hpp"

namespace gm {

// A vertex layout made with vertex_format_begin ... vertex_format_end.
using VertexFormat = Handle<struct VertexFormatTag>;

// Attribute types, numbered as the engine numbers them.
inline constexpr int vertex_type_float1 = 1;
inline constexpr int vertex_type_float2 = 2;
inline constexpr int vertex_type_float3 = 3;
inline constexpr int vertex_type_float4 = 4;
inline constexpr int vertex_type_colour = 5; // four bytes R, G, B, A, read as 0..1
inline constexpr int vertex_type_color = vertex_type_colour;
inline constexpr int vertex_type_ubyte4 = 6; // four bytes read as 0..255

// Attribute usages, numbered as the engine numbers them.
inline constexpr int vertex_usage_position = 1;
inline constexpr int vertex_usage_colour = 2;
inline constexpr int vertex_usage_color = vertex_usage_colour;
inline constexpr int vertex_usage_normal = 3;
inline constexpr int vertex_usage_texcoord = 4;
inline constexpr int vertex_usage_blendweight = 5;
inline constexpr int vertex_usage_blendindices = 6;
inline constexpr int vertex_usage_psize = 7;
inline constexpr int vertex_usage_tangent = 8;
inline constexpr int vertex_usage_binormal = 9;
inline constexpr int vertex_usage_fog = 12;
inline constexpr int vertex_usage_depth = 13;
inline constexpr int vertex_usage_sample = 14;

// One element of a format. Elements are packed in the order they were added,
// with no padding, so `offset` is the sum of the sizes before it.
struct VertexAttribute {
    int type = vertex_type_float1;
    int usage = vertex_usage_position;
    int ordinal = 0;         // index among the format's elements of the same usage
    std::size_t offset = 0;  // bytes from the start of the vertex
    std::size_t size = 0;    // bytes
    int components = 0;      // 1..4
    bool is_byte = false;    // colour and ubyte4 store bytes, the others 32-bit floats
    bool normalized = false; // colour bytes reach the shader as 0..1
    // The GLSL input this element feeds: in_Position, in_Normal, in_Colour,
    // in_Colour1, in_TextureCoord0, in_TextureCoord1, ...
    std::string name;
    // A second accepted GLSL name, empty when none: in_TextureCoord for
    // texture coordinate 0 and in_Colour0 for colour 0.
    std::string alias;
};

struct VertexFormatLayout {
    std::vector<VertexAttribute> attributes;
    std::size_t stride = 0; // bytes per vertex
};

// Starts a new format; a format being built and not yet ended is discarded.
void vertex_format_begin();
// Two floats x, y.
void vertex_format_add_position();
// Three floats x, y, z.
void vertex_format_add_position_3d();
// Three floats.
void vertex_format_add_normal();
// Two floats u, v.
void vertex_format_add_texcoord();
// Four bytes R, G, B, A.
void vertex_format_add_colour();
void vertex_format_add_color();
// An element of any type and usage; an unknown type or usage is a gm::Error.
void vertex_format_add_custom(int type, int usage);
// Ends the format. A format with no element, or an end without a begin, is a gm::Error.
VertexFormat vertex_format_end();
// Frees the format. Buffers made with it keep their own copy of the layout.
void vertex_format_delete(VertexFormat format);

bool vertex_format_exists(VertexFormat format);
// The layout of a live format; a none or deleted format is a gm::Error. The
// record is shared and immutable, so it stays valid after the format is deleted.
std::shared_ptr<const VertexFormatLayout> vertex_format_get_layout(VertexFormat format);

} // namespace gm
