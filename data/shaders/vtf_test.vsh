#version 450 core
// Reads a texture in the vertex stage; the fragment stage shows what it got.
in vec3 in_Position;
uniform mat4 gm_Matrices[5];
uniform sampler2D u_texTest;
out vec4 v_Fetched;
void main() {
    v_Fetched = textureLod(u_texTest, vec2(0.5), 0.0);
    gl_Position = gm_Matrices[4] * vec4(in_Position, 1.0);
}
