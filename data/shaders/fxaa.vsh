#version 450 core
// A surface drawn in 2D, with the uv of its four direct neighbours worked
// out once per vertex rather than per pixel.
in vec3 in_Position;
in vec4 in_Colour;
in vec2 in_TextureCoord;

uniform mat4 gm_Matrices[5];
uniform vec2 u_vTexelVS;

out vec2 v_TexCoord;
out vec4 v_Colour;
// north and south in xy and zw, then west and east
out vec4 v_NorthSouth;
out vec4 v_WestEast;

void main() {
    v_TexCoord = in_TextureCoord;
    v_Colour = in_Colour;
    v_NorthSouth = vec4(in_TextureCoord - vec2(0.0, u_vTexelVS.y), in_TextureCoord + vec2(0.0, u_vTexelVS.y));
    v_WestEast = vec4(in_TextureCoord - vec2(u_vTexelVS.x, 0.0), in_TextureCoord + vec2(u_vTexelVS.x, 0.0));
    gl_Position = gm_Matrices[4] * vec4(in_Position, 1.0);
}
