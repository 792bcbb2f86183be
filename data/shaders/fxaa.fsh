#version 450 core
// Fast approximate antialiasing on the finished picture, after Lottes' FXAA
// 3.11 (quality variant). A pixel whose neighbourhood is flat is kept. On an
// edge, the edge's direction is found from the luma differences, the edge is
// followed both ways until its luma changes, and the pixel is read again
// shifted across the edge by how close it lies to the nearer end; thin
// features too small to follow get a sub-pixel blend with their neighbours.
in vec2 v_TexCoord;
in vec4 v_Colour;
in vec4 v_NorthSouth;
in vec4 v_WestEast;

uniform sampler2D gm_BaseTexture;
uniform vec2 u_vTexelPS;

out vec4 out_Colour;

// The smallest local contrast worth smoothing, relative to the brightest
// neighbour, and absolute for dark places.
const float contrastRelative = 0.166;
const float contrastAbsolute = 0.0833;
// How much of the sub-pixel blend is used (1 is the softest).
const float subpixelAmount = 0.75;
// The steps, in pixels, taken along an edge; longer ones further out.
const int searchSteps = 10;
const float searchStride[searchSteps] = float[](1.0, 1.5, 2.0, 2.0, 2.0, 2.0, 2.0, 2.0, 4.0, 8.0);

float luma(vec3 rgb) { return dot(rgb, vec3(0.299, 0.587, 0.114)); }
float luma_at(vec2 uv) { return luma(textureLod(gm_BaseTexture, uv, 0.0).rgb); }

void main() {
    vec2 texel = u_vTexelPS;
    vec4 here = textureLod(gm_BaseTexture, v_TexCoord, 0.0);
    float lumaM = luma(here.rgb);
    float lumaN = luma_at(v_NorthSouth.xy);
    float lumaS = luma_at(v_NorthSouth.zw);
    float lumaW = luma_at(v_WestEast.xy);
    float lumaE = luma_at(v_WestEast.zw);

    float brightest = max(lumaM, max(max(lumaN, lumaS), max(lumaW, lumaE)));
    float darkest = min(lumaM, min(min(lumaN, lumaS), min(lumaW, lumaE)));
    float contrast = brightest - darkest;
    if (contrast < max(contrastAbsolute, brightest * contrastRelative)) {
        out_Colour = here * v_Colour;
        return;
    }

    float lumaNW = luma_at(v_TexCoord + vec2(-texel.x, -texel.y));
    float lumaNE = luma_at(v_TexCoord + vec2(texel.x, -texel.y));
    float lumaSW = luma_at(v_TexCoord + vec2(-texel.x, texel.y));
    float lumaSE = luma_at(v_TexCoord + vec2(texel.x, texel.y));

    // Second differences across rows tell a horizontal edge, across columns
    // a vertical one; the middle row or column counts twice.
    float acrossRows = abs(lumaNW - 2.0 * lumaW + lumaSW) + 2.0 * abs(lumaN - 2.0 * lumaM + lumaS) +
                       abs(lumaNE - 2.0 * lumaE + lumaSE);
    float acrossColumns = abs(lumaNW - 2.0 * lumaN + lumaNE) + 2.0 * abs(lumaW - 2.0 * lumaM + lumaE) +
                          abs(lumaSW - 2.0 * lumaS + lumaSE);
    bool horizontal = acrossRows >= acrossColumns;

    // Sub-pixel blend: how far the pixel stands out from the average of its
    // eight neighbours, eased and scaled.
    float neighbourhood = (2.0 * (lumaN + lumaS + lumaW + lumaE) + lumaNW + lumaNE + lumaSW + lumaSE) / 12.0;
    float standsOut = clamp(abs(neighbourhood - lumaM) / contrast, 0.0, 1.0);
    float eased = standsOut * standsOut * (3.0 - 2.0 * standsOut);
    float subpixelShift = eased * eased * subpixelAmount;

    // The two neighbours across the edge; the edge lies toward the one that
    // differs more.
    float lumaBefore = horizontal ? lumaN : lumaW;
    float lumaAfter = horizontal ? lumaS : lumaE;
    float gradientBefore = abs(lumaBefore - lumaM);
    float gradientAfter = abs(lumaAfter - lumaM);
    float stepAcross = horizontal ? texel.y : texel.x;
    bool towardBefore = gradientBefore >= gradientAfter;
    float lumaOther = towardBefore ? lumaBefore : lumaAfter;
    if (towardBefore)
        stepAcross = -stepAcross;
    float gradientThreshold = 0.25 * max(gradientBefore, gradientAfter);
    float lumaEdge = 0.5 * (lumaM + lumaOther);

    // Walk along the edge, on the line half a pixel across it, both ways.
    vec2 start = v_TexCoord;
    if (horizontal)
        start.y += 0.5 * stepAcross;
    else
        start.x += 0.5 * stepAcross;
    vec2 along = horizontal ? vec2(texel.x, 0.0) : vec2(0.0, texel.y);
    vec2 posBack = start - along;
    vec2 posFore = start + along;
    float deltaBack = luma_at(posBack) - lumaEdge;
    float deltaFore = luma_at(posFore) - lumaEdge;
    bool doneBack = abs(deltaBack) >= gradientThreshold;
    bool doneFore = abs(deltaFore) >= gradientThreshold;
    for (int i = 1; i < searchSteps && !(doneBack && doneFore); ++i) {
        if (!doneBack) {
            posBack -= along * searchStride[i];
            deltaBack = luma_at(posBack) - lumaEdge;
            doneBack = abs(deltaBack) >= gradientThreshold;
        }
        if (!doneFore) {
            posFore += along * searchStride[i];
            deltaFore = luma_at(posFore) - lumaEdge;
            doneFore = abs(deltaFore) >= gradientThreshold;
        }
    }

    float distBack = horizontal ? v_TexCoord.x - posBack.x : v_TexCoord.y - posBack.y;
    float distFore = horizontal ? posFore.x - v_TexCoord.x : posFore.y - v_TexCoord.y;
    bool backIsNearer = distBack < distFore;
    float nearest = min(distBack, distFore);
    // The nearer end only counts when the luma there moves the way the
    // pixel's own does, away from the edge's middle.
    bool centreBelow = lumaM - lumaEdge < 0.0;
    bool endAgrees = ((backIsNearer ? deltaBack : deltaFore) < 0.0) != centreBelow;
    float edgeShift = endAgrees ? 0.5 - nearest / (distBack + distFore) : 0.0;

    float shift = max(edgeShift, subpixelShift);
    vec2 uv = v_TexCoord;
    if (horizontal)
        uv.y += shift * stepAcross;
    else
        uv.x += shift * stepAcross;
    out_Colour = vec4(textureLod(gm_BaseTexture, uv, 0.0).rgb, here.a) * v_Colour;
}
