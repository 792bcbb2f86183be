#version 450 core
// The gizmo's handles in their selection colours: the palette texel exactly
// as it is stored, so that reading the pixel back names the handle.
in vec2 v_TexCoord;

uniform sampler2D gm_BaseTexture;

out vec4 out_Colour;

void main() {
    out_Colour = texture(gm_BaseTexture, v_TexCoord);
}
