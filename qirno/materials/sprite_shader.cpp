/*
 * After the default uploads, sends the page rectangles of up to three textures to the current
 * shader. Each rectangle must belong to the texture that is really bound, or the shader would work
 * with another texture's place on its page.
 */
#include "qirno/materials/sprite_shader.hpp"

#include "qirno/materials/material.hpp"

namespace {

void send_uvs(gm::Shader program, const char* name, gm::Texture texture) {
    const std::vector<double> uvs = gm::texture_get_uvs(texture);
    gm::shader_set_uniform_f_array(gm::shader_get_uniform(program, name), uvs);
}

} // namespace

namespace qirno::detail {

std::optional<gm::Texture> sprite_shader_bound_texture(const std::optional<gm::Texture>& first,
                                                       const std::optional<gm::Texture>& second) {
    return second ? second : first;
}

} // namespace qirno::detail

QIRNO_DefaultSpriteShader& QIRNO_DefaultSpriteShader::set_material(const QIRNO_MaterialInputs& material) {
    QIRNO_DefaultShader::set_material(material);
    const gm::Shader program = gm::shader_current();
    // BaseOpacity is read through QIRNO_Material, so inputs of another kind fail the cast and skip
    // this rectangle.
    if (const auto* plain = dynamic_cast<const QIRNO_Material*>(&material); plain && !plain->BaseOpacity.is_none())
        send_uvs(program, "qirno_BaseOpacityUV", plain->BaseOpacity);
    // With both smoothness and roughness textures defined, the roughness one is measured; with one
    // defined, that one; with neither, nothing is sent.
    if (const auto normal = qirno::detail::sprite_shader_bound_texture(material.input_normal_smoothness(),
                                                                       material.input_normal_roughness()))
        send_uvs(program, "qirno_NormalWUV", *normal);
    if (const auto surface =
            qirno::detail::sprite_shader_bound_texture(material.input_specular_color(), material.input_metallic_ao()))
        send_uvs(program, "qirno_MaterialUV", *surface);
    return *this;
}
