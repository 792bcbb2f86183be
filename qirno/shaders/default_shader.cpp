/*
 * Hands a material's textures to the current program. Each setter fetches the cached locations,
 * then sets a flag and a texture stage, or the stage alone. Two pairs of setters share a flag and
 * a stage, so the later call of a pair decides both what is bound and how the program reads it.
 */
#include "qirno/shaders/default_shader.hpp"

namespace {

void bind(int flag, double value, int stage, gm::Texture texture) {
    gm::shader_set_uniform_f(flag, value);
    gm::texture_set_stage(stage, texture);
}

} // namespace

const QIRNO_DefaultShader::TextureSlots& QIRNO_DefaultShader::texture_slots_() {
    TextureSlots& t = textureSlots_;
    // renew() reports whether the stored locations are out of date; if not, the lookups by name
    // are skipped. Every setter goes through here, so a program switch between two calls is
    // noticed.
    if (!t.stamp.renew())
        return t;
    const gm::Shader current = gm::shader_current();
    t.isRoughness = gm::shader_get_uniform(current, "qirno_IsRoughness");
    t.isMetallic = gm::shader_get_uniform(current, "qirno_IsMetallic");
    t.normalW = gm::shader_get_sampler_index(current, "qirno_NormalW");
    t.material = gm::shader_get_sampler_index(current, "qirno_Material");
    t.subsurface = gm::shader_get_sampler_index(current, "qirno_Subsurface");
    t.emissive = gm::shader_get_sampler_index(current, "qirno_Emissive");
    return t;
}

QIRNO_DefaultShader& QIRNO_DefaultShader::set_normal_smoothness(gm::Texture texture) {
    const TextureSlots& t = texture_slots_();
    bind(t.isRoughness, 0.0, t.normalW, texture);
    return *this;
}

QIRNO_DefaultShader& QIRNO_DefaultShader::set_specular_color(gm::Texture texture) {
    const TextureSlots& t = texture_slots_();
    bind(t.isMetallic, 0.0, t.material, texture);
    return *this;
}

QIRNO_DefaultShader& QIRNO_DefaultShader::set_normal_roughness(gm::Texture texture) {
    const TextureSlots& t = texture_slots_();
    bind(t.isRoughness, 1.0, t.normalW, texture);
    return *this;
}

QIRNO_DefaultShader& QIRNO_DefaultShader::set_metallic_ao(gm::Texture texture) {
    const TextureSlots& t = texture_slots_();
    bind(t.isMetallic, 1.0, t.material, texture);
    return *this;
}

QIRNO_DefaultShader& QIRNO_DefaultShader::set_subsurface(gm::Texture texture) {
    gm::texture_set_stage(texture_slots_().subsurface, texture);
    return *this;
}

QIRNO_DefaultShader& QIRNO_DefaultShader::set_emissive(gm::Texture texture) {
    gm::texture_set_stage(texture_slots_().emissive, texture);
    return *this;
}

QIRNO_DefaultShader& QIRNO_DefaultShader::set_material(const QIRNO_MaterialInputs& material) {
    QIRNO_BaseShader::set_material(material);
    // Within each pair the order matters: the second setter overwrites the flag and stage of the
    // first.
    if (const auto t = material.input_normal_smoothness())
        set_normal_smoothness(*t);
    if (const auto t = material.input_normal_roughness())
        set_normal_roughness(*t);
    if (const auto t = material.input_specular_color())
        set_specular_color(*t);
    if (const auto t = material.input_metallic_ao())
        set_metallic_ao(*t);
    // An absent input is sent as an empty texture, so that the previous material's subsurface or
    // emission does not carry over to this one.
    set_subsurface(material.input_subsurface().value_or(gm::Texture()));
    set_emissive(material.input_emissive().value_or(gm::Texture()));
    return *this;
}
