#version 450 core
// Skinned meshes: the static layout plus four bone indices and weights. Each
// bone is a dual quaternion (real part, then dual part) in qirno_Bones; the
// blend is normalised by the real part's length, so the result stays rigid.
in vec3 in_Position;
in vec3 in_Normal;
in vec2 in_TextureCoord0;
in vec4 in_TextureCoord1;
in vec4 in_TextureCoord2;
in vec4 in_TextureCoord3;

uniform mat4 gm_Matrices[5];
uniform vec2 qirno_TextureOffset;
uniform vec2 qirno_TextureScale;
uniform vec4 qirno_InstanceID;
uniform vec4 qirno_Bones[256];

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

vec3 rotate(vec4 q, vec3 v) { return v + 2.0 * cross(q.xyz, cross(q.xyz, v) + q.w * v); }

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
    ivec4 bone = ivec4(in_TextureCoord2 + 0.5);
    vec4 real0 = qirno_Bones[bone.x * 2];
    vec4 real = vec4(0.0);
    vec4 dual = vec4(0.0);
    for (int i = 0; i < 4; ++i) {
        vec4 r = qirno_Bones[bone[i] * 2];
        vec4 d = qirno_Bones[bone[i] * 2 + 1];
        // q and -q are the same rotation: blend along the shorter way
        float w = in_TextureCoord3[i] * (dot(r, real0) < 0.0 ? -1.0 : 1.0);
        real += r * w;
        dual += d * w;
    }
    float len = max(length(real), 1e-8);
    real /= len;
    dual /= len;
    vec3 t = 2.0 * (real.w * dual.xyz - dual.w * real.xyz + cross(real.xyz, dual.xyz));
    vec3 position = rotate(real, in_Position) + t;

    mat3 world = mat3(gm_Matrices[2]);
    v_WorldPos = (gm_Matrices[2] * vec4(position, 1.0)).xyz;
    v_Normal = normal_matrix(world) * rotate(real, in_Normal);
    v_Tangent = vec4(world * rotate(real, in_TextureCoord1.xyz), in_TextureCoord1.w);
    v_TexCoord = in_TextureCoord0 * qirno_TextureScale + qirno_TextureOffset;
    v_TexCoordNormal = v_TexCoord;
    v_TexCoordMaterial = v_TexCoord;
    v_TexCoordLightmap = vec2(0.0);
    v_Colour = vec4(1.0);
    v_InstanceID = qirno_InstanceID;
    v_HasLightmap = 0.0;
    gl_Position = gm_Matrices[4] * vec4(position, 1.0);
    v_ScreenPos = gl_Position;
}
