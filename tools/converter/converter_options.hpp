#pragma once

// The conversion options of the converter library, as the game sets them
// through the qirno_dll_set_ functions. Flags are reals: 0 is off, any other
// value on.

namespace qirno_converter {

// Colours and second texture coordinates are left out unless asked for: the
// default material draws the formats of position, normal, texture
// coordinates and tangent, with or without bones, and no other, so a model
// converted with the defaults draws with it. Lightmapped models ask for the
// second coordinates (the lightmap material's format).
struct ConverterOptions {
    double disable_bone = 0;
    double disable_color = 1;
    double disable_normal = 0;
    double flip_normal = 0;
    // generates smooth normals for meshes that have none
    double gen_normal = 1;
    double disable_tangent = 0;
    double disable_uv = 0;
    double disable_uv2 = 1;
    double flip_uv_horizontally = 0;
    double flip_uv_vertically = 0;
    double invert_winding = 0;
    double left_handed = 0;
    double optimize_nodes = 0;
    double optimize_meshes = 0;
    double optimize_materials = 0;
    // 0 keeps every key, 1 drops redundant keys, 2 also drops channels that
    // never move
    double optimize_animations = 0;
    // frames per second of the sampled animations, a whole number from 1
    double sampling_rate = 30;
};

// What the set functions take for the two options that are no switch, and
// so what the converter program's command line takes: a level from 0 to 2
// and a whole rate from 1 to 1000.
inline constexpr double optimize_animations_max = 2;
inline constexpr double sampling_rate_max = 1000;

// The library's one set of options.
ConverterOptions& options();

} // namespace qirno_converter
