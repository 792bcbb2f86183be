#version 450 core
// A surface drawn in 2D: position, colour and uv of the engine's own quad.
in vec3 in_Position;
in vec4 in_Colour;
in vec2 in_TextureCoord;

uniform mat4 gm_Matrices[5];

out vec2 v_TexCoord;
out vec4 v_Colour;

void main() {
    v_TexCoord = in_TextureCoord;
    v_Colour = in_Colour;
    gl_Position = gm_Matrices[4] * vec4(in_Position, 1.0);
}
