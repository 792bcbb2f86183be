#version 450 core
// The gizmo's visible handles: the palette colour, lightly shaded by the
// normal so that the rings and boxes read as solids; no light, no fog, so
// the handles look the same wherever they stand.
in vec3 v_Normal;
in vec2 v_TexCoord;

uniform sampler2D gm_BaseTexture;
uniform vec4 qirno_BaseOpacityMultiplier;

out vec4 out_Colour;

void main() {
    vec4 base = texture(gm_BaseTexture, v_TexCoord) * qirno_BaseOpacityMultiplier;
    vec3 n = normalize(v_Normal);
    float shade = 0.7 + 0.3 * abs(dot(n, normalize(vec3(0.3, -0.5, 0.8))));
    out_Colour = vec4(base.rgb * shade, base.a);
}
