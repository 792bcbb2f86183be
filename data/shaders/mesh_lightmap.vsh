#version 450 core
// Lightmapped meshes: position, normal, uv, lightmap uv, tangent.
in vec3 in_Position;
in vec3 in_Normal;
in vec2 in_TextureCoord0;
in vec2 in_TextureCoord1;
in vec4 in_TextureCoord2;

uniform mat4 gm_Matrices[5];
uniform vec2 qirno_TextureOffset;
uniform vec2 qirno_TextureScale;
uniform vec4 qirno_InstanceID;

out vec3 v_WorldPos;
out vec3 v_Normal;
out vec4 v_Tangent;
out vec2 v_TexCoord;
out vec2 v_TexCoordNormal;
out vec2 v_TexCoordMaterial;
out vec2 v_TexCoordLightmap;
out vec4 v_Colour;
out vec4 v_InstanceID;
out float v_HasLightmap;

void main() {
    mat3 world = mat3(gm_Matrices[2]);
    v_WorldPos = (gm_Matrices[2] * vec4(in_Position, 1.0)).xyz;
    v_Normal = world * in_Normal;
    v_Tangent = vec4(world * in_TextureCoord2.xyz, in_TextureCoord2.w);
    v_TexCoord = in_TextureCoord0 * qirno_TextureScale + qirno_TextureOffset;
    v_TexCoordNormal = v_TexCoord;
    v_TexCoordMaterial = v_TexCoord;
    v_TexCoordLightmap = in_TextureCoord1;
    v_Colour = vec4(1.0);
    v_InstanceID = qirno_InstanceID;
    v_HasLightmap = 1.0;
    gl_Position = gm_Matrices[4] * vec4(in_Position, 1.0);
}
