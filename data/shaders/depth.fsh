#version 450 core
// Depth for the shadow map and the depth buffer of the screen-space passes:
// the window depth (0 near, 1 far) packed into red, green and blue, most
// significant first, so that a target cleared to red or white reads as far.
in vec2 v_TexCoord;

uniform sampler2D gm_BaseTexture;
uniform vec4 qirno_BaseOpacityMultiplier;
uniform float qirno_AlphaTest;
uniform float qirno_ShadowmapBias;

out vec4 out_Colour;

void main() {
    float alpha = texture(gm_BaseTexture, v_TexCoord).a * qirno_BaseOpacityMultiplier.a;
    if (alpha < qirno_AlphaTest)
        discard;
    float depth = clamp(gl_FragCoord.z + qirno_ShadowmapBias, 0.0, 1.0);
    vec3 bytes = fract(depth * vec3(1.0, 255.0, 65025.0));
    bytes -= bytes.yzz * vec3(1.0 / 255.0, 1.0 / 255.0, 0.0);
    out_Colour = vec4(depth >= 1.0 ? vec3(1.0, 0.0, 0.0) : bytes, 1.0);
}
