#version 450 core
// Screen-space ambient occlusion from the packed depth drawn as the base
// texture. Each pixel's view-space position is rebuilt from its depth (a
// fraction of u_fClipFar) and the view's tangents; the kernel's offsets,
// turned by the tiled noise and scaled to u_fRadius pixels, pick neighbours
// whose direction from the surface, against its normal, occludes it.
// Neighbours further than u_fDepthRange in depth, and the far background,
// occlude nothing. White is unoccluded.
//
// The depth picture may have another size than the target, whose texel
// u_vTexel is. Every point is rebuilt at the centre of the depth texel it
// reads and the normal steps one depth texel: a point placed where the
// target's pixel or the sample lies, with the depth read up to half a texel
// away, is off its own plane by an error that beats with the ratio of the
// two sizes, and flat ground would occlude itself in bands.
in vec2 v_TexCoord;

uniform sampler2D gm_BaseTexture;
uniform sampler2D u_texNoise;
uniform vec2 u_vTexel;
uniform float u_fClipFar;
uniform vec2 u_vTanAspect;
uniform vec2 u_vSampleKernel[8];
uniform float u_fRadius;
uniform float u_fPower;
uniform vec2 u_vNoiseScale;
uniform float u_fAngleBias;
uniform float u_fDepthRange;

out vec4 out_Colour;

const int SAMPLES = 8;

float depth_at(vec2 uv) { return dot(texture(gm_BaseTexture, uv).rgb, vec3(1.0, 1.0 / 255.0, 1.0 / 65025.0)); }

// The centre of the depth texel that holds uv (the last one for uv = 1).
vec2 depth_texel_centre(vec2 uv) {
    vec2 size = vec2(textureSize(gm_BaseTexture, 0));
    return (min(floor(uv * size), size - 1.0) + 0.5) / size;
}

vec3 view_position(vec2 uv, float depth) {
    float z = depth * u_fClipFar;
    return vec3((uv * 2.0 - 1.0) * u_vTanAspect * z, z);
}

// The neighbour on the side nearer in depth, so that an edge behind or in
// front of the pixel does not bend its normal.
vec3 nearer_step(vec3 p, vec2 uv, vec2 step) {
    float da = depth_at(uv + step);
    float db = depth_at(uv - step);
    vec3 a = view_position(uv + step, da) - p;
    vec3 b = p - view_position(uv - step, db);
    if (db >= 1.0)
        return a;
    if (da >= 1.0)
        return b;
    return abs(a.z) < abs(b.z) ? a : b;
}

void main() {
    vec2 centre = depth_texel_centre(v_TexCoord);
    float depth = depth_at(centre);
    if (depth >= 1.0) {
        out_Colour = vec4(1.0);
        return;
    }
    vec3 p = view_position(centre, depth);
    vec2 depthTexel = 1.0 / vec2(textureSize(gm_BaseTexture, 0));
    vec3 n = normalize(cross(nearer_step(p, centre, vec2(depthTexel.x, 0.0)),
                             nearer_step(p, centre, vec2(0.0, depthTexel.y))));
    // the normal faces the eye at the origin
    if (dot(n, p) > 0.0)
        n = -n;

    vec2 turn = texture(u_texNoise, v_TexCoord * u_vNoiseScale).rg * 2.0 - 1.0;
    mat2 rotation = mat2(turn.x, turn.y, -turn.y, turn.x);
    float occlusion = 0.0;
    for (int i = 0; i < SAMPLES; ++i) {
        vec2 uv = v_TexCoord + rotation * u_vSampleKernel[i] * u_fRadius * u_vTexel;
        // off the picture there is nothing to occlude with
        if (any(lessThan(uv, vec2(0.0))) || any(greaterThan(uv, vec2(1.0))))
            continue;
        uv = depth_texel_centre(uv);
        float sampleDepth = depth_at(uv);
        if (sampleDepth >= 1.0)
            continue;
        vec3 v = view_position(uv, sampleDepth) - p;
        float distance = length(v);
        if (distance <= 0.0)
            continue;
        float reach = 1.0 - smoothstep(0.5 * u_fDepthRange, u_fDepthRange, abs(v.z));
        occlusion += max(dot(n, v / distance) - u_fAngleBias, 0.0) * reach;
    }
    float visible = clamp(1.0 - occlusion / float(SAMPLES), 0.0, 1.0);
    // kept above 0 so that a power of 0 gives white, not pow(0, 0)
    out_Colour = vec4(vec3(pow(max(visible, 1e-4), max(u_fPower, 0.0))), 1.0);
}
