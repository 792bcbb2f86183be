#version 450 core
// The base colour as it is, with fog; no light.
in vec3 v_WorldPos;
in vec2 v_TexCoord;
in vec4 v_Colour;

uniform sampler2D gm_BaseTexture;
uniform vec4 qirno_BaseOpacityMultiplier;
uniform float qirno_AlphaTest;
uniform vec3 qirno_CamPos;
uniform vec4 qirno_FogColor;
uniform float qirno_FogIntensity;
uniform float qirno_FogStart;
uniform float qirno_FogRcpRange;

out vec4 out_Colour;

void main() {
    vec4 base = texture(gm_BaseTexture, v_TexCoord) * qirno_BaseOpacityMultiplier * v_Colour;
    if (base.a < qirno_AlphaTest)
        discard;
    float distance = length(v_WorldPos - qirno_CamPos);
    float fog = isinf(qirno_FogRcpRange) ? float(distance >= qirno_FogStart) : (distance - qirno_FogStart) * qirno_FogRcpRange;
    fog = clamp(fog, 0.0, 1.0) * clamp(qirno_FogIntensity, 0.0, 1.0);
    out_Colour = vec4(mix(base.rgb, qirno_FogColor.rgb, fog), base.a);
}
