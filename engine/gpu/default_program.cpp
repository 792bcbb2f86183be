/*
 * Holds the GLSL text of a vertex and fragment shader pair that draws coloured, textured geometry
 * with optional fog and alpha test.
 */
#include "engine/gpu/default_program.hpp"

namespace gm::detail {

// Fog start 100 and reciprocal range 0.01 turn an eye depth of 150 into a fog factor of 0.5. The
// v_ outputs must match the fragment shader's inputs.
const char* const default_vertex_source = R"(#version 450 core
in vec3 in_Position;
in vec4 in_Colour;
in vec2 in_TextureCoord;
uniform mat4 gm_Matrices[5];
uniform bool gm_VS_FogEnabled;
uniform float gm_FogStart;
uniform float gm_RcpFogRange;
out vec4 v_Colour;
out vec2 v_TexCoord;
out float v_Fog;
void main() {
    vec4 position = vec4(in_Position, 1.0);
    gl_Position = gm_Matrices[4] * position;
    v_Colour = in_Colour;
    v_TexCoord = in_TextureCoord;
    float eye_depth = (gm_Matrices[3] * position).z;
    v_Fog = gm_VS_FogEnabled ? clamp((eye_depth - gm_FogStart) * gm_RcpFogRange, 0.0, 1.0) : 0.0;
}
)";

// An alpha equal to the reference is discarded too. Fog blends only rgb, so alpha passes through
// unchanged.
const char* const default_fragment_source = R"(#version 450 core
in vec4 v_Colour;
in vec2 v_TexCoord;
in float v_Fog;
uniform sampler2D gm_BaseTexture;
uniform bool gm_AlphaTestEnabled;
uniform float gm_AlphaRefValue;
uniform bool gm_PS_FogEnabled;
uniform vec4 gm_FogColour;
out vec4 out_Colour;
void main() {
    vec4 colour = v_Colour * texture(gm_BaseTexture, v_TexCoord);
    if (gm_AlphaTestEnabled && colour.a <= gm_AlphaRefValue)
        discard;
    if (gm_PS_FogEnabled)
        colour.rgb = mix(colour.rgb, gm_FogColour.rgb, v_Fog);
    out_Colour = colour;
}
)";

} // namespace gm::detail
