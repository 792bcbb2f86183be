#version 450 core
// The finished frame, graded and coloured: chromatic aberration first (each
// channel read from its own place), then the colour-grading table, the
// grey-scale blend and the vignette.
in vec2 v_TexCoord;
in vec4 v_Colour;

uniform sampler2D gm_BaseTexture;
// 16 slices of 16 x 16 side by side: the slice is blue, the column within it
// red, the row green; the identity table maps every colour to itself.
uniform sampler2D u_texLut;
uniform vec2 u_vTexel;
// Per channel (red, green, blue): how far it is read from the pixel, in units
// of u_fDistortion.
uniform vec3 u_vOffset;
// Pixels by which a channel of offset 1 moves at the picture's side edges;
// the shift grows from nothing at the centre.
uniform float u_fDistortion;
uniform float u_fGrayscale;
uniform float u_fVignette;
uniform vec3 u_vVignetteColor;

out vec4 out_Colour;

const float lutSize = 16.0;

vec3 grade(vec3 colour) {
    vec3 cell = clamp(colour, 0.0, 1.0) * (lutSize - 1.0);
    float slice = floor(cell.b);
    float nextSlice = min(slice + 1.0, lutSize - 1.0);
    // texel centres, so that linear filtering interpolates red and green
    // within a slice and never bleeds into the next one
    float u = (cell.r + 0.5) / (lutSize * lutSize);
    float v = (cell.g + 0.5) / lutSize;
    vec3 low = textureLod(u_texLut, vec2(u + slice / lutSize, v), 0.0).rgb;
    vec3 high = textureLod(u_texLut, vec2(u + nextSlice / lutSize, v), 0.0).rgb;
    return mix(low, high, cell.b - slice);
}

void main() {
    vec2 fromCentre = v_TexCoord - 0.5;
    vec2 shift = fromCentre * 2.0 * u_fDistortion * u_vTexel;
    vec4 centre = texture(gm_BaseTexture, v_TexCoord);
    vec3 colour;
    colour.r = texture(gm_BaseTexture, v_TexCoord + shift * u_vOffset.x).r;
    colour.g = texture(gm_BaseTexture, v_TexCoord + shift * u_vOffset.y).g;
    colour.b = texture(gm_BaseTexture, v_TexCoord + shift * u_vOffset.z).b;

    colour = grade(colour);

    float grey = dot(colour, vec3(0.299, 0.587, 0.114));
    colour = mix(colour, vec3(grey), clamp(u_fGrayscale, 0.0, 1.0));

    // 0 at the centre, 1 in the corners
    float radius = length(fromCentre) * 1.41421356;
    float vignette = clamp(u_fVignette * radius * radius, 0.0, 1.0);
    colour = mix(colour, u_vVignetteColor, vignette);

    out_Colour = vec4(colour, centre.a) * v_Colour;
}
