/*
 * Pairs a fragment program that ignores texture coordinates with material settings that let each
 * draw cover what is beneath it, whatever its depth or winding.
 */
#include "support/flat_paint.hpp"

#include "qirno/materials/default_material.hpp"

#include "engine/gpu/gpu_state.hpp"

namespace qirno_test {

const char* const paint_fragment_source = R"(#version 450
uniform sampler2D gm_BaseTexture;
out vec4 colour;
void main() { colour = texture(gm_BaseTexture, vec2(0.5)); }
)";

void set_flat_colour(QIRNO_DefaultMaterial& material, double colour) {
    material.set_base_opacity(colour, 1.0);
    material.AlphaTest = 0.0;
    material.AlphaBlend = false;
    material.Culling = gm::cull_noculling;
    material.ZTest = false;
    material.ZWrite = false;
}

} // namespace qirno_test
