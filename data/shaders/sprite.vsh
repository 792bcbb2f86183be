#version 450 core
// Sprites drawn in the scene: position, uv on the base texture's page, and
// a colour. They carry no normal, so they face the camera for lighting. The
// normal and material textures are reached by mapping the uv from the base
// texture's rectangle onto theirs ([left, top, right, bottom] in element 0).
in vec3 in_Position;
in vec2 in_TextureCoord0;
in vec4 in_Colour;

uniform mat4 gm_Matrices[5];
uniform vec3 qirno_CamPos;
uniform vec2 qirno_TextureOffset;
uniform vec2 qirno_TextureScale;
uniform vec4 qirno_InstanceID;
uniform vec4 qirno_BaseOpacityUV[2];
uniform vec4 qirno_NormalWUV[2];
uniform vec4 qirno_MaterialUV[2];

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

vec2 onto(vec4 from, vec4 to, vec2 uv) {
    vec2 size = from.zw - from.xy;
    vec2 local = vec2(size.x != 0.0 ? (uv.x - from.x) / size.x : uv.x, size.y != 0.0 ? (uv.y - from.y) / size.y : uv.y);
    return to.xy + local * (to.zw - to.xy);
}

void main() {
    v_WorldPos = (gm_Matrices[2] * vec4(in_Position, 1.0)).xyz;
    v_Normal = qirno_CamPos - v_WorldPos;
    v_Tangent = vec4(1.0, 0.0, 0.0, 1.0);
    v_TexCoord = in_TextureCoord0 * qirno_TextureScale + qirno_TextureOffset;
    v_TexCoordNormal = onto(qirno_BaseOpacityUV[0], qirno_NormalWUV[0], v_TexCoord);
    v_TexCoordMaterial = onto(qirno_BaseOpacityUV[0], qirno_MaterialUV[0], v_TexCoord);
    v_TexCoordLightmap = vec2(0.0);
    v_Colour = in_Colour;
    v_InstanceID = qirno_InstanceID;
    v_HasLightmap = 0.0;
    gl_Position = gm_Matrices[4] * vec4(in_Position, 1.0);
    v_ScreenPos = gl_Position;
}
