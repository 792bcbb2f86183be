#version 450 core
// Physically based shading of every lit mesh: a GGX microfacet specular lobe
// (Smith height-correlated visibility, Schlick Fresnel) over Lambert diffuse,
// lit by the ambient hemisphere, the image-based light, one directional and
// up to 8 punctual lights, then emission, fog, exposure and a filmic tone map
// with gamma.
//
// Encodings of what the library binds:
// - gm_BaseTexture: base colour (sRGB) and opacity, times
//   qirno_BaseOpacityMultiplier (and the vertex colour).
// - qirno_NormalW: tangent-space normal in rgb, smoothness in alpha, or
//   roughness when qirno_IsRoughness is 1.
// - qirno_Material: specular colour (sRGB) in rgb, or when qirno_IsMetallic
//   is 1 metallic in red and ambient occlusion in green.
// - qirno_Subsurface: subsurface colour (sRGB) in rgb, its strength in alpha.
// - qirno_Emissive, qirno_Lightmap: RGBM with range 6 (linear).
// - qirno_IBL: 8 bands stacked top to bottom, each an equirectangular image
//   of the surroundings prefiltered for roughness 0, 1/7, ..., 1, RGBM with
//   range 6; qirno_IBLTexel is one texel's height, 0 when there is none.
// - Light colours are sRGB with their intensity in alpha; the punctual
//   lights come packed: A[2k] = position, range; A[2k + 1] = colour;
//   B[2k] = (is spot, cos inner, cos outer); B[2k + 1] = direction.
// - qirno_Shadowmap: the caster's packed depth (see depth.fsh), seen through
//   qirno_ShadowmapMatrix; qirno_ShadowCasterSlot is the light it belongs
//   to: -1 the directional light, 0 to 7 the punctual light's slot in this
//   program's packing, anything else no light of this program.
in vec3 v_WorldPos;
in vec3 v_Normal;
in vec4 v_Tangent;
in vec2 v_TexCoord;
in vec2 v_TexCoordNormal;
in vec2 v_TexCoordMaterial;
in vec2 v_TexCoordLightmap;
in vec4 v_Colour;
in float v_HasLightmap;
in vec4 v_ScreenPos;

uniform sampler2D gm_BaseTexture;
uniform sampler2D qirno_NormalW;
uniform sampler2D qirno_Material;
uniform sampler2D qirno_Subsurface;
uniform sampler2D qirno_Emissive;
uniform sampler2D qirno_IBL;
uniform sampler2D qirno_SSAO;
uniform sampler2D qirno_Lightmap;
uniform sampler2D qirno_Shadowmap;

uniform vec4 qirno_BaseOpacityMultiplier;
uniform float qirno_AlphaTest;
uniform float qirno_IsRoughness;
uniform float qirno_IsMetallic;
uniform vec3 qirno_CamPos;
uniform float qirno_Exposure;
uniform vec2 qirno_IBLTexel;
uniform vec4 qirno_LightAmbientUp;
uniform vec4 qirno_LightAmbientDown;
uniform vec3 qirno_LightDirectionalDir;
uniform vec4 qirno_LightDirectionalColor;
uniform vec4 qirno_LightPunctualDataA[16];
uniform vec3 qirno_LightPunctualDataB[16];
uniform vec4 qirno_FogColor;
uniform float qirno_FogIntensity;
uniform float qirno_FogStart;
uniform float qirno_FogRcpRange;
uniform float qirno_ShadowmapEnablePS;
uniform vec2 qirno_ShadowmapTexel;
uniform float qirno_ShadowmapArea;
uniform float qirno_ShadowmapNormalOffset;
uniform mat4 qirno_ShadowmapMatrix;
uniform float qirno_ShadowCasterSlot;

out vec4 out_Colour;

const float PI = 3.14159265359;
const int PUNCTUAL_LIGHTS = 8;
const float IBL_BANDS = 8.0;

vec3 to_linear(vec3 c) { return pow(max(c, vec3(0.0)), vec3(2.2)); }
vec3 from_rgbm(vec4 c) { return c.rgb * c.a * 6.0; }
vec3 light_colour(vec4 c) { return to_linear(c.rgb) * c.a; }

struct Surface {
    vec3 normal;
    vec3 view;
    vec3 diffuse;
    vec3 f0;
    float alpha; // GGX width: perceptual roughness squared
    float roughness;
    float occlusion;
    vec3 subsurface;
};

float d_ggx(float nh, float a) {
    float a2 = a * a;
    float d = nh * nh * (a2 - 1.0) + 1.0;
    return a2 / (PI * d * d);
}

float v_smith(float nv, float nl, float a) {
    float a2 = a * a;
    float gv = nl * sqrt(nv * nv * (1.0 - a2) + a2);
    float gl = nv * sqrt(nl * nl * (1.0 - a2) + a2);
    return 0.5 / max(gv + gl, 1e-5);
}

vec3 f_schlick(vec3 f0, float vh) { return f0 + (1.0 - f0) * pow(1.0 - vh, 5.0); }

// The light reaching the eye from one light of radiance `radiance` arriving
// along `l`. Lambert is taken as albedo (not albedo / pi), so a white light
// of intensity 1 straight on a white matte surface gives 1.
vec3 shade(Surface s, vec3 l, vec3 radiance) {
    vec3 h = normalize(l + s.view);
    float nl = max(dot(s.normal, l), 0.0);
    float nv = max(dot(s.normal, s.view), 1e-4);
    float nh = max(dot(s.normal, h), 0.0);
    float vh = max(dot(s.view, h), 0.0);
    vec3 f = f_schlick(s.f0, vh);
    vec3 specular = d_ggx(nh, s.alpha) * v_smith(nv, nl, s.alpha) * f * PI;
    vec3 diffuse = s.diffuse * (1.0 - f);
    // light scattered through a thin surface shows on the side facing away
    float wrap = max((dot(-s.normal, l) + 0.5) / 1.5, 0.0);
    return (diffuse + specular) * radiance * nl + s.subsurface * radiance * wrap;
}

// The split-sum's scale and bias of f0 for the environment, fitted
// analytically (no lookup table).
vec3 env_brdf(vec3 f0, float roughness, float nv) {
    const vec4 c0 = vec4(-1.0, -0.0275, -0.572, 0.022);
    const vec4 c1 = vec4(1.0, 0.0425, 1.04, -0.04);
    vec4 r = roughness * c0 + c1;
    float a004 = min(r.x * r.x, exp2(-9.28 * nv)) * r.x + r.y;
    vec2 ab = vec2(-1.04, 1.04) * a004 + r.zw;
    return f0 * ab.x + ab.y;
}

vec3 ibl_sample(vec3 dir, float roughness) {
    dir = normalize(dir);
    float u = atan(dir.y, dir.x) / (2.0 * PI) + 0.5;
    float v = acos(clamp(dir.z, -1.0, 1.0)) / PI;
    float band = clamp(roughness, 0.0, 1.0) * (IBL_BANDS - 1.0);
    float lo = floor(band);
    float hi = min(lo + 1.0, IBL_BANDS - 1.0);
    // stay half a texel inside a band so that its neighbour does not bleed in
    float inset = qirno_IBLTexel.y * 0.5;
    float v0 = clamp((lo + v) / IBL_BANDS, lo / IBL_BANDS + inset, (lo + 1.0) / IBL_BANDS - inset);
    float v1 = clamp((hi + v) / IBL_BANDS, hi / IBL_BANDS + inset, (hi + 1.0) / IBL_BANDS - inset);
    vec3 a = from_rgbm(textureLod(qirno_IBL, vec2(u, v0), 0.0));
    vec3 b = from_rgbm(textureLod(qirno_IBL, vec2(u, v1), 0.0));
    return mix(a, b, band - lo);
}

vec3 ambient(Surface s) {
    float up = s.normal.z * 0.5 + 0.5;
    vec3 sky = mix(light_colour(qirno_LightAmbientDown), light_colour(qirno_LightAmbientUp), up);
    float nv = max(dot(s.normal, s.view), 1e-4);
    vec3 envSpecular = env_brdf(s.f0, s.roughness, nv);
    vec3 r = reflect(-s.view, s.normal);
    vec3 reflected = mix(light_colour(qirno_LightAmbientDown), light_colour(qirno_LightAmbientUp), r.z * 0.5 + 0.5);
    vec3 diffuseLight = sky;
    vec3 specularLight = reflected;
    if (qirno_IBLTexel.y > 0.0) {
        diffuseLight += ibl_sample(s.normal, 1.0);
        specularLight += ibl_sample(r, s.roughness);
    }
    return (s.diffuse * diffuseLight + envSpecular * specularLight) * s.occlusion;
}

vec3 punctual(Surface s, int k) {
    vec4 a0 = qirno_LightPunctualDataA[k * 2];
    vec4 a1 = qirno_LightPunctualDataA[k * 2 + 1];
    float range = a0.w;
    if (range <= 0.0)
        return vec3(0.0);
    vec3 toLight = a0.xyz - v_WorldPos;
    float d = length(toLight);
    if (d >= range)
        return vec3(0.0);
    vec3 l = toLight / max(d, 1e-5);
    // smooth inside the range and exactly zero at its end
    float x = d / range;
    float window = clamp(1.0 - x * x * x * x, 0.0, 1.0);
    float falloff = window * window / (1.0 + 25.0 * x * x);
    vec3 b0 = qirno_LightPunctualDataB[k * 2];
    if (b0.x > 0.5) {
        vec3 axis = normalize(qirno_LightPunctualDataB[k * 2 + 1]);
        float c = dot(-l, axis);
        falloff *= smoothstep(b0.z, max(b0.y, b0.z + 1e-4), c);
    }
    return shade(s, l, light_colour(a1) * falloff);
}

float unpack_depth(vec3 bytes) { return dot(bytes, vec3(1.0, 1.0 / 255.0, 1.0 / 65025.0)); }

// How much of the caster's light, arriving along `l`, reaches this point,
// 0 to 1: a 4 x 4 texel percentage-closer filter with tent weights, so a
// shadow's edge fades over about two texels. The point is first pushed along
// its geometric normal by qirno_ShadowmapNormalOffset texels, and the
// comparison allows for the surface's slope across the filter's reach, so
// that a lit surface does not shadow itself where its depth changes between
// the map's texels. Points outside the map (or behind a spot light) are lit.
float shadow_visibility(vec3 normal, vec3 l) {
    if (qirno_ShadowmapEnablePS < 0.5)
        return 1.0;
    mat4 m = qirno_ShadowmapMatrix;
    bool perspective = m[0][3] != 0.0 || m[1][3] != 0.0 || m[2][3] != 0.0;
    // one texel's width in the world where the point lies: the map spans 2
    // in x over the caster's horizontal scale, times the depth in perspective
    float scaleX = length(vec3(m[0][0], m[1][0], m[2][0]));
    vec4 clip = m * vec4(v_WorldPos, 1.0);
    float texelWorld = 2.0 * qirno_ShadowmapTexel.x * (perspective ? clip.w : 1.0) / max(scaleX, 1e-6);
    clip = m * vec4(v_WorldPos + normal * qirno_ShadowmapNormalOffset * texelWorld, 1.0);
    if (clip.w <= 0.0)
        return 1.0;
    vec3 ndc = clip.xyz / clip.w;
    // both encodings count depth in units of the caster's far distance (the
    // orthographic one spans it once)
    float depth = perspective ? clip.w / max(qirno_ShadowmapArea, 1e-6) : ndc.z;
    vec2 uv = ndc.xy * 0.5 + 0.5;
    if (any(lessThan(uv, vec2(0.0))) || any(greaterThan(uv, vec2(1.0))) || depth < 0.0 || depth > 1.0)
        return 1.0;
    float cosine = clamp(dot(normal, l), 0.1, 1.0);
    float slope = sqrt(1.0 - cosine * cosine) / cosine;
    // the filter reaches two texels from the point; the packing keeps about
    // 1 / 65025 of the range exactly
    float bias = 2.0 * texelWorld * slope / max(qirno_ShadowmapArea, 1e-6) + 4.0 / 65025.0;
    ivec2 size = textureSize(qirno_Shadowmap, 0);
    vec2 st = uv * vec2(size) - 0.5;
    vec2 base = floor(st);
    vec2 f = st - base;
    vec4 wx = vec4(1.0 - f.x, 1.0, 1.0, f.x);
    vec4 wy = vec4(1.0 - f.y, 1.0, 1.0, f.y);
    float lit = 0.0;
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i) {
            ivec2 texel = clamp(ivec2(base) + ivec2(i - 1, j - 1), ivec2(0), size - 1);
            float stored = unpack_depth(texelFetch(qirno_Shadowmap, texel, 0).rgb);
            lit += (depth <= stored + bias ? 1.0 : 0.0) * wx[i] * wy[j];
        }
    return lit / 9.0;
}

vec3 tone_map(vec3 x) {
    // a filmic curve fitted to the ACES reference
    return clamp((x * (2.51 * x + 0.03)) / (x * (2.43 * x + 0.59) + 0.14), 0.0, 1.0);
}

#ifdef QIRNO_SOFT_PARTICLES
// Soft particles: the alpha fades out where the particle comes within
// qirno_SoftDistance in front of what the renderer's depth buffer holds
// (read back into a view depth as particle_unlit.fsh reads it).
uniform mat4 gm_Matrices[5];
uniform sampler2D qirno_GBuffer;
uniform float qirno_SoftDistance;
uniform float qirno_ZFar;
float soft_fade() {
    if (qirno_SoftDistance <= 0.0)
        return 1.0;
    float stored = unpack_depth(texture(qirno_GBuffer, v_ScreenPos.xy / v_ScreenPos.w * 0.5 + 0.5).rgb);
    mat4 p = gm_Matrices[1];
    float scene = p[2][3] != 0.0 ? stored * max(qirno_ZFar, 1e-6) : (stored - p[3][2]) / p[2][2];
    float own = (gm_Matrices[0] * vec4(v_WorldPos, 1.0)).z;
    return clamp((scene - own) / qirno_SoftDistance, 0.0, 1.0);
}
#endif

#ifdef QIRNO_ZOMBIE_DISSOLVE
// The zombies' program: the surface dissolves where a noise over the texture
// coordinates lies below the threshold, with an edge of the dissolve colour
// over the range beyond it, and the silhouette colour is blended over the
// result by its alpha. The threshold is mapped so that 0 dissolves nothing
// (not even an edge) and 1 everything. The lit shading below runs as
// lit_main.
uniform vec3 u_vDissolveColor;
uniform float u_fDissolveThreshold;
uniform float u_fDissolveRange;
uniform vec2 u_vDissolveScale;
uniform vec4 u_vSilhouette;

float dissolve_hash(vec2 p) { return fract(sin(dot(p, vec2(127.1, 311.7))) * 43758.5453); }

// Smooth value noise in [0, 1).
float dissolve_noise(vec2 p) {
    vec2 i = floor(p);
    vec2 f = fract(p);
    f = f * f * (3.0 - 2.0 * f);
    float bottom = mix(dissolve_hash(i), dissolve_hash(i + vec2(1.0, 0.0)), f.x);
    float top = mix(dissolve_hash(i + vec2(0.0, 1.0)), dissolve_hash(i + vec2(1.0, 1.0)), f.x);
    return min(mix(bottom, top, f.y), 0.99999);
}

void lit_main();

void main() {
    float range = max(u_fDissolveRange, 1e-4);
    float threshold = u_fDissolveThreshold * (1.0 + range) - range;
    float noise = dissolve_noise(v_TexCoord * u_vDissolveScale);
    if (noise < threshold)
        discard;
    lit_main();
    float edge = 1.0 - smoothstep(threshold, threshold + range, noise);
    out_Colour.rgb = mix(out_Colour.rgb, u_vDissolveColor, edge);
    out_Colour.rgb = mix(out_Colour.rgb, u_vSilhouette.rgb, clamp(u_vSilhouette.a, 0.0, 1.0));
}
#define main lit_main
#endif

void main() {
    vec4 base = texture(gm_BaseTexture, v_TexCoord) * qirno_BaseOpacityMultiplier * v_Colour;
#ifdef QIRNO_SOFT_PARTICLES
    base.a *= soft_fade();
#endif
    if (base.a < qirno_AlphaTest)
        discard;
    vec3 albedo = to_linear(base.rgb);

    vec4 nw = texture(qirno_NormalW, v_TexCoordNormal);
    vec3 n = normalize(v_Normal);
    vec3 t = v_Tangent.xyz - n * dot(n, v_Tangent.xyz);
    if (dot(t, t) > 1e-10) {
        t = normalize(t);
        vec3 b = cross(n, t) * (v_Tangent.w < 0.0 ? -1.0 : 1.0);
        vec3 tn = nw.rgb * 2.0 - 1.0;
        n = normalize(t * tn.x + b * tn.y + n * tn.z);
    }
    float roughness = qirno_IsRoughness > 0.5 ? nw.a : 1.0 - nw.a;
    roughness = clamp(roughness, 0.03, 1.0);

    Surface s;
    s.normal = n;
    s.view = normalize(qirno_CamPos - v_WorldPos);
    s.roughness = roughness;
    s.alpha = roughness * roughness;
    vec4 m = texture(qirno_Material, v_TexCoordMaterial);
    if (qirno_IsMetallic > 0.5) {
        float metallic = clamp(m.r, 0.0, 1.0);
        s.f0 = mix(vec3(0.04), albedo, metallic);
        s.diffuse = albedo * (1.0 - metallic);
        s.occlusion = m.g;
    } else {
        s.f0 = to_linear(m.rgb);
        s.diffuse = albedo * (1.0 - max(s.f0.r, max(s.f0.g, s.f0.b)));
        s.occlusion = 1.0;
    }
    vec4 sss = texture(qirno_Subsurface, v_TexCoord);
    s.subsurface = to_linear(sss.rgb) * sss.a * albedo;
    // the occlusion picture covers the frame at its own scale, seen through
    // the same projection: the point's place in the frame finds its texel,
    // whatever the target, its size or the frame's offset in it
    vec2 screen = v_ScreenPos.xy / v_ScreenPos.w * 0.5 + 0.5;
    s.occlusion *= texture(qirno_SSAO, screen).r;

    int caster = int(round(qirno_ShadowCasterSlot));
    vec3 toCaster = caster < 0 ? -qirno_LightDirectionalDir
                               : qirno_LightPunctualDataA[clamp(caster, 0, PUNCTUAL_LIGHTS - 1) * 2].xyz - v_WorldPos;
    float shadow = shadow_visibility(normalize(v_Normal), normalize(toCaster));

    vec3 colour = ambient(s);
    if (qirno_LightDirectionalColor.a > 0.0)
        colour += shade(s, normalize(-qirno_LightDirectionalDir), light_colour(qirno_LightDirectionalColor)) *
                  (caster == -1 ? shadow : 1.0);
    for (int k = 0; k < PUNCTUAL_LIGHTS; ++k) colour += punctual(s, k) * (caster == k ? shadow : 1.0);
    if (v_HasLightmap > 0.5)
        colour += s.diffuse * from_rgbm(texture(qirno_Lightmap, v_TexCoordLightmap));
    colour += from_rgbm(texture(qirno_Emissive, v_TexCoord));

    colour = tone_map(colour * qirno_Exposure);
    colour = pow(colour, vec3(1.0 / 2.2));

    // fog is mixed in on screen, so a fully fogged pixel shows the fog colour itself
    float distance = length(v_WorldPos - qirno_CamPos);
    float fog = isinf(qirno_FogRcpRange) ? float(distance >= qirno_FogStart) : (distance - qirno_FogStart) * qirno_FogRcpRange;
    fog = clamp(fog, 0.0, 1.0) * clamp(qirno_FogIntensity, 0.0, 1.0);
    colour = mix(colour, qirno_FogColor.rgb, fog);

    out_Colour = vec4(colour, base.a);
}
