#version 450 core
// The zombies' depth for the shadow map and the screen-space passes: the
// depth of depth.fsh, with the surface dissolved as the zombies' lit program
// dissolves it (same noise, same threshold mapping), so that a dissolving
// zombie casts and occludes only what is left of it.
in vec3 v_WorldPos;
in vec2 v_TexCoord;

uniform mat4 gm_Matrices[5];
uniform sampler2D gm_BaseTexture;
uniform vec4 qirno_BaseOpacityMultiplier;
uniform float qirno_AlphaTest;
uniform float qirno_ShadowmapBias;
uniform float qirno_ZFar;

uniform vec3 u_vDissolveColor;
uniform float u_fDissolveThreshold;
uniform float u_fDissolveRange;
uniform vec2 u_vDissolveScale;
uniform vec4 u_vSilhouette;

out vec4 out_Colour;

float dissolve_hash(vec2 p) { return fract(sin(dot(p, vec2(127.1, 311.7))) * 43758.5453); }

float dissolve_noise(vec2 p) {
    vec2 i = floor(p);
    vec2 f = fract(p);
    f = f * f * (3.0 - 2.0 * f);
    float bottom = mix(dissolve_hash(i), dissolve_hash(i + vec2(1.0, 0.0)), f.x);
    float top = mix(dissolve_hash(i + vec2(0.0, 1.0)), dissolve_hash(i + vec2(1.0, 1.0)), f.x);
    return min(mix(bottom, top, f.y), 0.99999);
}

void main() {
    float range = max(u_fDissolveRange, 1e-4);
    float threshold = u_fDissolveThreshold * (1.0 + range) - range;
    if (dissolve_noise(v_TexCoord * u_vDissolveScale) < threshold)
        discard;
    float alpha = texture(gm_BaseTexture, v_TexCoord).a * qirno_BaseOpacityMultiplier.a;
    if (alpha < qirno_AlphaTest)
        discard;
    bool perspective = gm_Matrices[1][2][3] != 0.0;
    float viewDepth = (gm_Matrices[0] * vec4(v_WorldPos, 1.0)).z;
    float depth = perspective ? viewDepth / max(qirno_ZFar, 1e-6) : gl_FragCoord.z;
    depth = clamp(depth + qirno_ShadowmapBias, 0.0, 1.0);
    vec3 bytes = fract(depth * vec3(1.0, 255.0, 65025.0));
    bytes -= bytes.yzz * vec3(1.0 / 255.0, 1.0 / 255.0, 0.0);
    out_Colour = vec4(depth >= 1.0 ? vec3(1.0, 0.0, 0.0) : bytes, 1.0);
}
