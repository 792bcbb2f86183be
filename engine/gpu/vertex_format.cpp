/*
 * Builds vertex layouts one element at a time and keeps the finished ones under handles. One
 * format at a time is under construction, in the registry shared through the graphics state: begin
 * opens it, the add functions all funnel into one helper that works out offset, size and shader
 * names, and end moves it into an immutable shared record. Vertex buffers then hold that record
 * themselves, so they do not depend on the handle staying alive.
 */
#include "engine/gpu/vertex_format.hpp"

#include "engine/core/error.hpp"
#include "engine/gpu/graphics_state.hpp"

namespace gm {
namespace {

detail::VertexFormatRegistry& registry() { return detail::graphics_state().formats; }

// The usage numbers have a gap: 1 to 9 and 12 to 14 are accepted, 10 and 11 are not.
bool is_known_usage(int usage) {
    return (usage >= vertex_usage_position && usage <= vertex_usage_binormal) ||
           (usage >= vertex_usage_fog && usage <= vertex_usage_sample);
}

std::string base_name(int usage) {
    switch (usage) {
    case vertex_usage_position: return "in_Position";
    case vertex_usage_colour: return "in_Colour";
    case vertex_usage_normal: return "in_Normal";
    case vertex_usage_texcoord: return "in_TextureCoord";
    case vertex_usage_blendweight: return "in_BlendWeight";
    case vertex_usage_blendindices: return "in_BlendIndices";
    case vertex_usage_psize: return "in_PointSize";
    case vertex_usage_tangent: return "in_Tangent";
    case vertex_usage_binormal: return "in_Binormal";
    case vertex_usage_fog: return "in_Fog";
    case vertex_usage_depth: return "in_Depth";
    default: return "in_Sample";
    }
}

// Texture coordinates are numbered from 0 (in_TextureCoord0, also reachable as
// in_TextureCoord); every other usage names its first element bare and
// numbers the rest from 1 (in_Colour, in_Colour1), accepting in_Colour0 too.
void name_attribute(VertexAttribute& a) {
    const std::string base = base_name(a.usage);
    if (a.usage == vertex_usage_texcoord) {
        a.name = base + std::to_string(a.ordinal);
        a.alias = a.ordinal == 0 ? base : std::string();
    } else if (a.ordinal == 0) {
        a.name = base;
        a.alias = base + "0";
    } else {
        a.name = base + std::to_string(a.ordinal);
    }
}

void add(int type, int usage) {
    auto& reg = registry();
    if (!reg.building)
        throw Error("vertex_format_add: no vertex_format_begin before it");
    // All checks come before the first change, so a refused element leaves the format being built
    // as it was.
    if (type < vertex_type_float1 || type > vertex_type_ubyte4)
        throw Error("vertex_format_add_custom: unknown vertex type " + std::to_string(type));
    if (!is_known_usage(usage))
        throw Error("vertex_format_add_custom: unknown vertex usage " + std::to_string(usage));

    VertexAttribute a;
    a.type = type;
    a.usage = usage;
    a.is_byte = type == vertex_type_colour || type == vertex_type_ubyte4;
    a.normalized = type == vertex_type_colour;
    // The float types' numbers double as their float counts: float3 is 3 components and 12 bytes.
    // The byte types, 5 and 6, do not follow that and are four bytes each.
    a.components = a.is_byte ? 4 : type;
    a.size = a.is_byte ? 4 : static_cast<std::size_t>(type) * sizeof(float);
    // The stride so far is where this element starts. Position_3d, colour and texcoord land at 0,
    // 12 and 16 and end with a stride of 24.
    a.offset = reg.building->stride;
    // Counts earlier elements of the same usage whatever their type. It must run before the
    // naming, which uses the ordinal, and before the element itself joins the list.
    for (const auto& other : reg.building->attributes)
        if (other.usage == usage)
            ++a.ordinal;
    name_attribute(a);
    reg.building->stride += a.size;
    reg.building->attributes.push_back(std::move(a));
}

} // namespace

void vertex_format_begin() { registry().building.emplace(); }

void vertex_format_add_position() { add(vertex_type_float2, vertex_usage_position); }
void vertex_format_add_position_3d() { add(vertex_type_float3, vertex_usage_position); }
void vertex_format_add_normal() { add(vertex_type_float3, vertex_usage_normal); }
void vertex_format_add_texcoord() { add(vertex_type_float2, vertex_usage_texcoord); }
void vertex_format_add_colour() { add(vertex_type_colour, vertex_usage_colour); }
void vertex_format_add_color() { vertex_format_add_colour(); }
void vertex_format_add_custom(int type, int usage) { add(type, usage); }

VertexFormat vertex_format_end() {
    auto& reg = registry();
    if (!reg.building)
        throw Error("vertex_format_end: no vertex_format_begin before it");
    if (reg.building->attributes.empty()) {
        // Dropped before the throw, so a new begin is needed after this error.
        reg.building.reset();
        throw Error("vertex_format_end: the format has no elements");
    }
    const VertexFormat format(reg.formats.add(std::make_shared<const VertexFormatLayout>(std::move(*reg.building))));
    // The optional still holds a value after the move; without the reset, a later add would go on
    // without a begin.
    reg.building.reset();
    return format;
}

void vertex_format_delete(VertexFormat format) {
    // Erasing drops the registry's reference only; a buffer begun with the format holds its own.
    if (!registry().formats.erase(format.id))
        throw Error("vertex_format_delete: no vertex format " + std::to_string(format.id));
}

bool vertex_format_exists(VertexFormat format) { return registry().formats.contains(format.id); }

std::shared_ptr<const VertexFormatLayout> vertex_format_get_layout(VertexFormat format) {
    const auto* layout = registry().formats.find(format.id);
    if (!layout)
        throw Error("vertex format " + std::to_string(format.id) + " does not exist");
    // Returns a copy of the shared pointer, so the caller shares ownership instead of borrowing
    // from the registry.
    return *layout;
}

} // namespace gm
