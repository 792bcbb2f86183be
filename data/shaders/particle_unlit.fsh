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

// The view depth of what the depth buffer holds at `uv`. The buffer packs
// its value most significant first, a cleared (red or white) texel reading
// as far (1): under a perspective projection the view depth over the far
// plane, under an orthographic one the window depth, which that
// projection's depth row turns back into the view depth.
float scene_view_depth(vec2 uv) {
    float stored = dot(texture(qirno_GBuffer, uv).rgb, vec3(1.0, 1.0 / 255.0, 1.0 / 65025.0));
    mat4 projection = gm_Matrices[1];
    if (projection[2][3] != 0.0)
        return stored * max(qirno_ZFar, 1e-6);
    return (stored - projection[3][2]) / projection[2][2];
}

void main() {
    vec4 base = texture(gm_BaseTexture, v_TexCoord) * qirno_BaseOpacityMultiplier * v_Colour;
    if (qirno_SoftDistance > 0.0) {
        vec2 uv = v_ClipPos.xy / v_ClipPos.w * 0.5 + 0.5;
        float own = (gm_Matrices[0] * vec4(v_WorldPos, 1.0)).z;
        base.a *= clamp((scene_view_depth(uv) - own) / qirno_SoftDistance, 0.0, 1.0);
    }
    if (base.a < qirno_AlphaTest)
        discard;
    float distance = length(v_WorldPos - qirno_CamPos);
    float fog = isinf(qirno_FogRcpRange) ? float(distance >= qirno_FogStart) : (distance - qirno_FogStart) * qirno_FogRcpRange;
    fog = clamp(fog, 0.0, 1.0) * clamp(qirno_FogIntensity, 0.0, 1.0);
    out_Colour = vec4(mix(base.rgb, qirno_FogColor.rgb, fog), base.a);
}
