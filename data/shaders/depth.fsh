#version 450 core
// Depth for the shadow map and the depth buffer of the screen-space passes,
// packed into red, green and blue, most significant first, so that a target
// cleared to red or white reads as far (1). Under a perspective projection
// it is the view depth over qirno_ZFar, which the screen-space passes turn
// back into a position; under an orthographic one it is the window depth
// (0 near, 1 far), which is linear there and covers the whole range of a
// view centred on its subject.
in vec3 v_WorldPos;
in vec2 v_TexCoord;

uniform mat4 gm_Matrices[5];
uniform sampler2D gm_BaseTexture;
uniform vec4 qirno_BaseOpacityMultiplier;
uniform float qirno_AlphaTest;
uniform float qirno_ShadowmapBias;
uniform float qirno_ZFar;

out vec4 out_Colour;

void main() {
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
