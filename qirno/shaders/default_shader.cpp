#include "qirno/shaders/default_shader.hpp"

namespace {

void bind(const char* flag, double value, const char* sampler, gm::Texture texture) {
    const gm::Shader program = gm::shader_current();
    if (flag != nullptr)
        gm::shader_set_uniform_f(gm::shader_get_uniform(program, flag), value);
    gm::texture_set_stage(gm::shader_get_sampler_index(program, sampler), texture);
}

} // namespace

QIRNO_DefaultShader& QIRNO_DefaultShader::set_normal_smoothness(gm::Texture texture) {
    bind("qirno_IsRoughness", 0.0, "qirno_NormalW", texture);
    return *this;
}

QIRNO_DefaultShader& QIRNO_DefaultShader::set_specular_color(gm::Texture texture) {
    bind("qirno_IsMetallic", 0.0, "qirno_Material", texture);
    return *this;
}

QIRNO_DefaultShader& QIRNO_DefaultShader::set_normal_roughness(gm::Texture texture) {
    bind("qirno_IsRoughness", 1.0, "qirno_NormalW", texture);
    return *this;
}

QIRNO_DefaultShader& QIRNO_DefaultShader::set_metallic_ao(gm::Texture texture) {
    bind("qirno_IsMetallic", 1.0, "qirno_Material", texture);
    return *this;
}

QIRNO_DefaultShader& QIRNO_DefaultShader::set_subsurface(gm::Texture texture) {
    bind(nullptr, 0.0, "qirno_Subsurface", texture);
    return *this;
}

QIRNO_DefaultShader& QIRNO_DefaultShader::set_emissive(gm::Texture texture) {
    bind(nullptr, 0.0, "qirno_Emissive", texture);
    return *this;
}

QIRNO_DefaultShader& QIRNO_DefaultShader::set_material(const QIRNO_MaterialInputs& material) {
    QIRNO_BaseShader::set_material(material);
    if (const auto t = material.input_normal_smoothness())
        set_normal_smoothness(*t);
    if (const auto t = material.input_normal_roughness())
        set_normal_roughness(*t);
    if (const auto t = material.input_specular_color())
        set_specular_color(*t);
    if (const auto t = material.input_metallic_ao())
        set_metallic_ao(*t);
    set_subsurface(material.input_subsurface().value_or(gm::Texture()));
    set_emissive(material.input_emissive().value_or(gm::Texture()));
    return *this;
}
