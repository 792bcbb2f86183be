#version 450 core
// The instance id's four bytes / 255 as red, green, blue and alpha, so that
// reading the pixel back gives the id. Cut-out pixels are not the instance.
in vec2 v_TexCoord;
in vec4 v_InstanceID;

uniform sampler2D gm_BaseTexture;
uniform vec4 qirno_BaseOpacityMultiplier;
uniform float qirno_AlphaTest;

out vec4 out_Colour;

void main() {
    float alpha = texture(gm_BaseTexture, v_TexCoord).a * qirno_BaseOpacityMultiplier.a;
    if (alpha < qirno_AlphaTest)
        discard;
    out_Colour = v_InstanceID;
}
