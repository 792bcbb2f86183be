#version 450 core
// The sky sphere: its texture as it is, scaled by the exposure.
in vec2 v_TexCoord;

uniform sampler2D gm_BaseTexture;
uniform vec4 qirno_BaseOpacityMultiplier;
uniform float qirno_Exposure;

out vec4 out_Colour;

void main() {
    vec4 base = texture(gm_BaseTexture, v_TexCoord) * qirno_BaseOpacityMultiplier;
    out_Colour = vec4(clamp(base.rgb * qirno_Exposure, 0.0, 1.0), base.a);
}
