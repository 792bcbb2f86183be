#version 450 core
// Particles: one copy of the quad model per particle, drawn in batches.
// Particle c's record is four vec4 of qirno_BatchData: position, rotation
// quaternion, scale, and colour (red, green, blue / 255, alpha). A record of
// zeros (an unused copy) has scale 0 and draws nothing. Lit particles face
// the camera for lighting.
in vec3 in_Position;
in vec2 in_TextureCoord0;
in float in_TextureCoord1;

uniform mat4 gm_Matrices[5];
uniform vec3 qirno_CamPos;
uniform vec2 qirno_TextureOffset;
uniform vec2 qirno_TextureScale;
uniform vec4 qirno_InstanceID;
uniform vec4 qirno_BatchData[128];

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
// Where the fragment lies on the target, 0 to 1 from the top left, for
// soft particles.
out vec4 v_ClipPos;

vec3 rotate(vec4 q, vec3 v) { return v + 2.0 * cross(q.xyz, cross(q.xyz, v) + q.w * v); }

void main() {
    int record = int(in_TextureCoord1 + 0.5) * 4;
    vec3 position = rotate(qirno_BatchData[record + 1], in_Position * qirno_BatchData[record + 2].xyz) +
                    qirno_BatchData[record].xyz;
    v_WorldPos = (gm_Matrices[2] * vec4(position, 1.0)).xyz;
    v_Normal = qirno_CamPos - v_WorldPos;
    v_Tangent = vec4(0.0);
    v_TexCoord = in_TextureCoord0 * qirno_TextureScale + qirno_TextureOffset;
    v_TexCoordNormal = v_TexCoord;
    v_TexCoordMaterial = v_TexCoord;
    v_TexCoordLightmap = vec2(0.0);
    v_Colour = qirno_BatchData[record + 3];
    v_InstanceID = qirno_InstanceID;
    v_HasLightmap = 0.0;
    gl_Position = gm_Matrices[4] * vec4(position, 1.0);
    v_ClipPos = gl_Position;
}
