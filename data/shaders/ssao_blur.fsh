#version 450 core
// One direction of a depth-aware blur of the ambient occlusion (the base
// texture), along u_vTexel: a small Gaussian whose taps lose their weight
// as their depth (u_texDepth, packed, a fraction of u_fClipFar) moves away
// from the centre's, so occlusion does not bleed across silhouettes.
in vec2 v_TexCoord;

uniform sampler2D gm_BaseTexture;
uniform sampler2D u_texDepth;
uniform vec2 u_vTexel;
uniform float u_fClipFar;

out vec4 out_Colour;

const int TAPS = 4;

float view_depth(vec2 uv) {
    return dot(texture(u_texDepth, uv).rgb, vec3(1.0, 1.0 / 255.0, 1.0 / 65025.0)) * u_fClipFar;
}

void main() {
    float centre = view_depth(v_TexCoord);
    // depth differences are judged against the distance, as the occlusion's
    // own range grows with it
    float tolerance = max(centre * 0.02, 1e-4);
    float sum = 0.0;
    float weights = 0.0;
    for (int k = -TAPS; k <= TAPS; ++k) {
        vec2 uv = v_TexCoord + u_vTexel * float(k);
        float spatial = exp(-float(k * k) / (2.0 * 2.5 * 2.5));
        float difference = (view_depth(uv) - centre) / tolerance;
        float weight = spatial * exp(-difference * difference);
        sum += texture(gm_BaseTexture, uv).r * weight;
        weights += weight;
    }
    out_Colour = vec4(vec3(sum / weights), 1.0);
}
