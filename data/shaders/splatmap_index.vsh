#version 450 core
// The engine's 2D path: a sprite drawn over a surface.
in vec3 in_Position;
in vec2 in_TextureCoord;

uniform mat4 gm_Matrices[5];

out vec2 v_TexCoord;

void main() {
    v_TexCoord = in_TextureCoord;
    gl_Position = gm_Matrices[4] * vec4(in_Position, 1.0);
}
