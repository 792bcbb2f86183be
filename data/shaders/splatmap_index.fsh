#version 450 core
// One layer's weight out of the splatmap, for baking the layer index: the
// channel qirno_SplatmapIndex selects (0 to 3 for red, green, blue, alpha,
// the terrain layers 1 to 4) goes to green, the byte the bake reads back.
// The drawn sprite only covers the surface; its texture is not read.
in vec2 v_TexCoord;

uniform sampler2D qirno_Splatmap;
uniform int qirno_SplatmapIndex;

out vec4 out_Colour;

void main() {
    float weight = textureLod(qirno_Splatmap, v_TexCoord, 0.0)[clamp(qirno_SplatmapIndex, 0, 3)];
    out_Colour = vec4(0.0, weight, 0.0, 1.0);
}
