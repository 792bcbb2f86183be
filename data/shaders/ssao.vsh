#version 450 core
// Screen-space passes: the engine's 2D quads (a surface drawn over the
// target), passing the texture coordinate through.
in vec3 in_Position;
in vec4 in_Colour;
in vec2 in_TextureCoord;

uniform mat4 gm_Matrices[5];

out vec2 v_TexCoord;

void main() {
    v_TexCoord = in_TextureCoord;
    gl_Position = gm_Matrices[4] * vec4(in_Position, 1.0);
}
