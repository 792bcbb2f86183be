/*
 * Gives vertex format elements and shader input names their fixed attribute locations. The switch
 * and the table must be changed together, since an element reaches its input only when both give
 * the same number.
 */
#include "engine/gpu/backend/attribute_locations.hpp"

namespace gm::detail {

int attribute_location(const VertexAttribute& a) {
    switch (a.usage) {
    case vertex_usage_position: return a.ordinal == 0 ? 0 : -1;
    case vertex_usage_normal: return a.ordinal == 0 ? 1 : -1;
    case vertex_usage_colour: return a.ordinal == 0 ? colour_location : (a.ordinal == 1 ? 11 : -1);
    // Ordinals 0 to 7 take locations 3 to 10, which leaves 11 to the second colour.
    case vertex_usage_texcoord: return a.ordinal < 8 ? 3 + a.ordinal : -1;
    case vertex_usage_blendweight: return a.ordinal == 0 ? 12 : -1;
    case vertex_usage_blendindices: return a.ordinal == 0 ? 13 : -1;
    case vertex_usage_tangent: return a.ordinal == 0 ? 14 : -1;
    case vertex_usage_binormal: return a.ordinal == 0 ? 15 : -1;
    default: return -1;
    }
}

const std::vector<std::pair<std::string, int>>& attribute_bindings() {
    static const std::vector<std::pair<std::string, int>> bindings = [] {
        std::vector<std::pair<std::string, int>> b{
            {"in_Position", 0}, {"in_Normal", 1},       {"in_Colour", 2},       {"in_Colour0", 2},
            {"in_Colour1", 11}, {"in_TextureCoord", 3}, {"in_BlendWeight", 12}, {"in_BlendIndices", 13},
            {"in_Tangent", 14}, {"in_Binormal", 15},
        };
        // For k = 2 this binds in_TextureCoord2 to 5; in_TextureCoord0 shares 3 with the plain
        // in_TextureCoord.
        for (int k = 0; k < 8; ++k) b.emplace_back("in_TextureCoord" + std::to_string(k), 3 + k);
        return b;
    }();
    return bindings;
}

} // namespace gm::detail
