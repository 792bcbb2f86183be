#version 450 core
// Static meshes (position, normal, uv, tangent with handedness).
in vec3 in_Position;
in vec3 in_Normal;
in vec2 in_TextureCoord0;
in vec4 in_TextureCoord1;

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
// The clip position, for the screen-space textures (see lit.fsh).
out vec4 v_ScreenPos;

// Normals turn by the inverse transpose of the world matrix, so that they stay
// at right angles to the surface under a non-uniform scale. The cofactor
// matrix is that times the determinant: the fragment program normalises the
// length away, the sign is put back so that a mirroring matrix keeps normals
// outward, and it stays finite where a scale of 0 has no inverse.
mat3 normal_matrix(mat3 m) {
    mat3 c = mat3(cross(m[1], m[2]), cross(m[2], m[0]), cross(m[0], m[1]));
    return dot(m[0], c[0]) < 0.0 ? -c : c;
}

void main() {
    mat3 world = mat3(gm_Matrices[2]);
    v_WorldPos = (gm_Matrices[2] * vec4(in_Position, 1.0)).xyz;
    v_Normal = normal_matrix(world) * in_Normal;
    v_Tangent = vec4(world * in_TextureCoord1.xyz, in_TextureCoord1.w);
    v_TexCoord = in_TextureCoord0 * qirno_TextureScale + qirno_TextureOffset;
    v_TexCoordNormal = v_TexCoord;
    v_TexCoordMaterial = v_TexCoord;
    v_TexCoordLightmap = vec2(0.0);
    v_Colour = vec4(1.0);
    v_InstanceID = qirno_InstanceID;
    v_HasLightmap = 0.0;
    gl_Position = gm_Matrices[4] * vec4(in_Position, 1.0);
    v_ScreenPos = gl_Position;
}
