#include "tools/converter/converter_arguments.hpp"

#include <charconv>

namespace qirno_converter {

namespace {

constexpr OptionField fields[] = {
    {"disable-bone", &ConverterOptions::disable_bone, "leaves the bones out"},
    {"disable-color", &ConverterOptions::disable_color, "leaves the vertex colours out"},
    {"disable-normal", &ConverterOptions::disable_normal, "leaves the normals out"},
    {"flip-normal", &ConverterOptions::flip_normal, "turns the normals round"},
    {"gen-normal", &ConverterOptions::gen_normal, "makes smooth normals for meshes without any"},
    {"disable-tangent", &ConverterOptions::disable_tangent, "leaves the tangents out"},
    {"disable-uv", &ConverterOptions::disable_uv, "leaves the texture coordinates out"},
    {"disable-uv2", &ConverterOptions::disable_uv2, "leaves the second texture coordinates out"},
    {"flip-uv-horizontally", &ConverterOptions::flip_uv_horizontally, "mirrors u"},
    {"flip-uv-vertically", &ConverterOptions::flip_uv_vertically, "mirrors v"},
    {"invert-winding", &ConverterOptions::invert_winding, "turns the triangles' winding round"},
    {"left-handed", &ConverterOptions::left_handed, "converts to a left-handed space"},
    {"optimize-nodes", &ConverterOptions::optimize_nodes, "merges nodes that need not stay apart"},
    {"optimize-meshes", &ConverterOptions::optimize_meshes, "merges meshes that can be drawn as one"},
    {"optimize-materials", &ConverterOptions::optimize_materials, "drops materials that repeat another"},
    {"optimize-animations", &ConverterOptions::optimize_animations,
     "0 keeps every key, 1 drops redundant keys, 2 also channels that never move"},
    {"sampling-rate", &ConverterOptions::sampling_rate, "frames per second of the sampled animations"},
};

} // namespace

std::span<const OptionField> option_fields() { return fields; }

std::vector<std::string> option_arguments(const ConverterOptions& options) {
    std::vector<std::string> out;
    for (const auto& f : fields) {
        // the shortest text that reads back as the same double, in any locale
        char value[32];
        const auto written = std::to_chars(value, value + sizeof value, options.*f.field);
        out.push_back("--" + std::string(f.name) + "=" + std::string(value, written.ptr));
    }
    return out;
}

} // namespace qirno_converter
