#version 450 core
// Terrain layers on the default static format. Every layer of a terrain
// draws the same mesh through this stage, so gl_Position is computed one way
// for all of them: the overlays' depth test for equality finds the base
// layer's depth exactly.
//
// qirno_SplatmapIndex picks the splatmap channel of an overlay (0 to 3 for
// red, green, blue, alpha); its weight becomes the vertex colour's alpha,
// which the fragment stages multiply into the base opacity, so an overlay
// covers the base as much as its weight. The base layer (-1) is opaque. The
// splatmap spans the whole grid, read at the mesh's own texture coordinates;
// qirno_TextureScale repeats the layer textures.
in vec3 in_Position;
in vec3 in_Normal;
in vec2 in_TextureCoord0;
in vec4 in_TextureCoord1;

uniform mat4 gm_Matrices[5];
uniform vec2 qirno_TextureOffset;
uniform vec2 qirno_TextureScale;
uniform vec4 qirno_InstanceID;
uniform sampler2D qirno_Splatmap;
uniform int qirno_SplatmapIndex;
uniform mat4 qirno_NormalMatrix;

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

invariant gl_Position;

void main() {
    v_WorldPos = (gm_Matrices[2] * vec4(in_Position, 1.0)).xyz;
    v_Normal = mat3(qirno_NormalMatrix) * in_Normal;
    v_Tangent = vec4(mat3(gm_Matrices[2]) * in_TextureCoord1.xyz, in_TextureCoord1.w);
    v_TexCoord = in_TextureCoord0 * qirno_TextureScale + qirno_TextureOffset;
    v_TexCoordNormal = v_TexCoord;
    v_TexCoordMaterial = v_TexCoord;
    v_TexCoordLightmap = vec2(0.0);
    float weight = 1.0;
    if (qirno_SplatmapIndex >= 0) {
        // the centre of the texel that covers the grid point, the one the
        // layer lookup reads when the splatmap has the grid's size
        vec2 texel = 0.5 / vec2(textureSize(qirno_Splatmap, 0));
        weight = textureLod(qirno_Splatmap, in_TextureCoord0 + texel, 0.0)[clamp(qirno_SplatmapIndex, 0, 3)];
    }
    v_Colour = vec4(1.0, 1.0, 1.0, weight);
    v_InstanceID = qirno_InstanceID;
    v_HasLightmap = 0.0;
    gl_Position = gm_Matrices[4] * vec4(in_Position, 1.0);
    v_ScreenPos = gl_Position;
}
