/*
 * Ties each option's command line name to its ConverterOptions field in one table, through member
 * pointers. The library writes the program's arguments from that table, and the program declares
 * and reads its options from the same rows, so both sides share one spelling, one order and one
 * set of bounds.
 */
#include "tools/converter/converter_arguments.hpp"

#include <charconv>

namespace qirno_converter {

namespace {

// Switch rows leave the bounds and the whole mark at their defaults, because those are read only
// for a level or a rate.
constexpr OptionField fields[] = {
    {"disable-bone", &ConverterOptions::disable_bone, "leaves the bones out", true},
    {"disable-color", &ConverterOptions::disable_color, "leaves the vertex colours out", true},
    {"disable-normal", &ConverterOptions::disable_normal, "leaves the normals out", true},
    {"flip-normal", &ConverterOptions::flip_normal, "turns the normals round", true},
    {"gen-normal", &ConverterOptions::gen_normal, "makes smooth normals for meshes without any", true},
    {"disable-tangent", &ConverterOptions::disable_tangent, "leaves the tangents out", true},
    {"disable-uv", &ConverterOptions::disable_uv, "leaves the texture coordinates out", true},
    {"disable-uv2", &ConverterOptions::disable_uv2, "leaves the second texture coordinates out", true},
    {"flip-uv-horizontally", &ConverterOptions::flip_uv_horizontally, "mirrors u", true},
    {"flip-uv-vertically", &ConverterOptions::flip_uv_vertically, "mirrors v", true},
    {"invert-winding", &ConverterOptions::invert_winding, "turns the triangles' winding round", true},
    {"left-handed", &ConverterOptions::left_handed, "converts to a left-handed space", true},
    {"optimize-nodes", &ConverterOptions::optimize_nodes, "merges nodes that need not stay apart", true},
    {"optimize-meshes", &ConverterOptions::optimize_meshes, "merges meshes that can be drawn as one", true},
    {"optimize-materials", &ConverterOptions::optimize_materials, "drops materials that repeat another", true},
    {"optimize-animations", &ConverterOptions::optimize_animations,
     "0 keeps every key, 1 drops redundant keys, 2 also channels that never move", false, 0, optimize_animations_max},
    {"sampling-rate", &ConverterOptions::sampling_rate, "frames per second of the sampled animations", false, 1,
     sampling_rate_max, true},
};

} // namespace

// The span looks into a static table, so it stays valid for the whole run.
std::span<const OptionField> option_fields() { return fields; }

// Writes every option, even one at its default, so the program's own defaults play no part in a
// conversion the library starts. With disable_bone at 2.5 and sampling_rate at 30 the list holds
// "--disable-bone=1" and "--sampling-rate=30".
std::vector<std::string> option_arguments(const ConverterOptions& options) {
    std::vector<std::string> out;
    for (const auto& f : fields) {
        const double given = options.*f.field;
        // the shortest text that reads back as the same double, in any locale
        char value[32];
        // std::to_chars adds no terminating zero, so the text ends at written.ptr. The shortest
        // form of a double takes at most 24 characters, which is why 32 are enough.
        const auto written = std::to_chars(value, value + sizeof value, f.is_switch ? double(given != 0) : given);
        out.push_back("--" + std::string(f.name) + "=" + std::string(value, written.ptr));
    }
    return out;
}

} // namespace qirno_converter
