#version 450 core
// Unlit particles: the texture times the particle's colour, with fog. With a
// soft distance above 0 a particle fades out where it comes within that
// distance in front of what the renderer's depth buffer holds, so that it
// does not end in a hard line where it cuts the scene.
in vec3 v_WorldPos;
in vec2 v_TexCoord;
in vec4 v_Colour;
in vec4 v_ClipPos;

uniform mat4 gm_Matrices[5];
uniform sampler2D gm_BaseTexture;
uniform sampler2D qirno_GBuffer;
uniform vec4 qirno_BaseOpacityMultiplier;
uniform float qirno_AlphaTest;
uniform float qirno_SoftDistance;
uniform float qirno_ZFar;
uniform vec3 qirno_CamPos;
uniform vec4 qirno_FogColor;
uniform float qirno_FogIntensity;
uniform float qirno_FogStart;
uniform float qirno_FogRcpRange;

out vec4 out_Colour;

// The depth buffer's view depth over the far plane, packed most significant
// first; a cleared (red or white) texel is far.
float scene_depth(vec2 uv) {
    vec3 bytes = texture(qirno_GBuffer, uv).rgb;
    return dot(bytes, vec3(1.0, 1.0 / 255.0, 1.0 / 65025.0));
}

void main() {
    vec4 base = texture(gm_BaseTexture, v_TexCoord) * qirno_BaseOpacityMultiplier * v_Colour;
    if (qirno_SoftDistance > 0.0) {
        vec2 uv = v_ClipPos.xy / v_ClipPos.w * 0.5 + 0.5;
        float zfar = max(qirno_ZFar, 1e-6);
        float own = (gm_Matrices[0] * vec4(v_WorldPos, 1.0)).z;
        base.a *= clamp((scene_depth(uv) * zfar - own) / qirno_SoftDistance, 0.0, 1.0);
    }
    if (base.a < qirno_AlphaTest)
        discard;
    float distance = length(v_WorldPos - qirno_CamPos);
    float fog = isinf(qirno_FogRcpRange) ? float(distance >= qirno_FogStart) : (distance - qirno_FogStart) * qirno_FogRcpRange;
    fog = clamp(fog, 0.0, 1.0) * clamp(qirno_FogIntensity, 0.0, 1.0);
    out_Colour = vec4(mix(base.rgb, qirno_FogColor.rgb, fog), base.a);
}
