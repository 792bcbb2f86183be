#version 450 core
// The selection highlight over the frame. The surface holds the selected
// instances' ids, 0 (all four bytes) where none was drawn: an outline two
// texels wide in u_vColor around them, and a faint tint of it over them.
in vec2 v_TexCoord;

uniform sampler2D gm_BaseTexture;
uniform vec2 u_vTexel;
uniform vec4 u_vColor;

out vec4 out_Colour;

float covered(vec2 at) {
    return any(greaterThan(texture(gm_BaseTexture, at), vec4(0.0))) ? 1.0 : 0.0;
}

void main() {
    float inside = covered(v_TexCoord);
    float near = 0.0;
    for (int y = -2; y <= 2; ++y)
        for (int x = -2; x <= 2; ++x)
            near = max(near, covered(v_TexCoord + vec2(x, y) * u_vTexel));
    float outline = near * (1.0 - inside);
    float alpha = max(outline, inside * 0.25) * u_vColor.a;
    out_Colour = vec4(u_vColor.rgb, alpha);
}
