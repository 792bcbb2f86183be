/*
 * Sends per-draw, per-material and camera values to whichever shader is current. The setters get
 * their uniform locations from one cached table, which is refilled when the current program no
 * longer matches its stamp. Applying a material sends the colour multiplier and shadow-map bias
 * itself and leaves the rest to the individual setters.
 */
#include "qirno/shaders/base_shader.hpp"

#include "qirno/scene/camera_state.hpp"
#include "qirno/shaders/instance_id_source.hpp"

#include "engine/gpu/draw_pipeline.hpp"

#include <cmath>
#include <cstdint>

namespace {

int uniform(const char* name) { return gm::shader_get_uniform(gm::shader_current(), name); }

} // namespace

bool QIRNO_BaseShader::ProgramStamp::renew() {
    const std::int64_t current = gm::shader_current().id;
    const std::uint64_t currentBuild = gm::detail::current_shader_build();
    // Both the shader id and the build must match for the table to be kept. A build of 0 never
    // matches, so the locations are then looked up again on every call.
    if (shader == current && build == currentBuild && currentBuild != 0)
        return false;
    shader = current;
    build = currentBuild;
    return true;
}

const QIRNO_BaseShader::DrawUniforms& QIRNO_BaseShader::draw_uniforms_() {
    DrawUniforms& u = drawUniforms_;
    // The stamp is already renewed when this returns true, so every location must be refilled
    // below. A field left out would keep the previous program's location, and later calls would
    // trust it.
    if (!u.stamp.renew())
        return u;
    u.instanceId = uniform("qirno_InstanceID");
    u.materialIndex = uniform("qirno_MaterialIndex");
    u.bones = uniform("qirno_Bones");
    u.batchData = uniform("qirno_BatchData");
    u.baseOpacityMultiplier = uniform("qirno_BaseOpacityMultiplier");
    u.alphaTest = uniform("qirno_AlphaTest");
    u.textureOffset = uniform("qirno_TextureOffset");
    u.textureScale = uniform("qirno_TextureScale");
    u.shadowmapBias = uniform("qirno_ShadowmapBias");
    u.camPos = uniform("qirno_CamPos");
    u.exposure = uniform("qirno_Exposure");
    return u;
}

QIRNO_BaseShader& QIRNO_BaseShader::set_texture_offset(const QIRNO_Vec2& offset) {
    gm::shader_set_uniform_f(draw_uniforms_().textureOffset, offset.X, offset.Y);
    return *this;
}

QIRNO_BaseShader& QIRNO_BaseShader::set_texture_scale(const QIRNO_Vec2& scale) {
    gm::shader_set_uniform_f(draw_uniforms_().textureScale, scale.X, scale.Y);
    return *this;
}

QIRNO_BaseShader& QIRNO_BaseShader::set_bones(std::span<const double> bones) {
    gm::shader_set_uniform_f_array(draw_uniforms_().bones, bones);
    return *this;
}

QIRNO_BaseShader& QIRNO_BaseShader::set_batch_data(std::span<const double> data) {
    gm::shader_set_uniform_f_array(draw_uniforms_().batchData, data);
    return *this;
}

QIRNO_BaseShader& QIRNO_BaseShader::set_alpha_test(double value) {
    gm::shader_set_uniform_f(draw_uniforms_().alphaTest, value);
    return *this;
}

QIRNO_BaseShader& QIRNO_BaseShader::set_cam_pos(std::optional<QIRNO_Vec3> position) {
    // The argument of value_or is evaluated even when a position is given, so the published one is
    // read either way.
    const QIRNO_Vec3 p = position.value_or(qirno_camera_get_position());
    gm::shader_set_uniform_f(draw_uniforms_().camPos, p.X, p.Y, p.Z);
    return *this;
}

QIRNO_BaseShader& QIRNO_BaseShader::set_exposure(std::optional<double> value) {
    gm::shader_set_uniform_f(draw_uniforms_().exposure, value.value_or(qirno_camera_get_exposure()));
    return *this;
}

QIRNO_BaseShader& QIRNO_BaseShader::set_instance_id(std::optional<double> id) {
    const auto bytes =
        qirno::detail::qirno_instance_id_to_uniform(id.value_or(qirno::detail::qirno_instance_id_current()));
    gm::shader_set_uniform_f(draw_uniforms_().instanceId, bytes[0], bytes[1], bytes[2], bytes[3]);
    return *this;
}

QIRNO_BaseShader& QIRNO_BaseShader::set_material_index(double index) {
    gm::shader_set_uniform_f(draw_uniforms_().materialIndex, index);
    return *this;
}

QIRNO_BaseShader& QIRNO_BaseShader::set_material(const QIRNO_MaterialInputs& material) {
    const QIRNO_Color c = material.input_base_opacity_multiplier();
    // Colour channels run to 255 and are scaled here, while alpha goes through unchanged: red 255,
    // green 51 and alpha 1 arrive as 1, 0.2 and 1.
    gm::shader_set_uniform_f(draw_uniforms_().baseOpacityMultiplier, c.Red / 255.0, c.Green / 255.0, c.Blue / 255.0,
                             c.Alpha);
    set_alpha_test(material.input_alpha_test());
    set_texture_offset(material.input_texture_offset());
    set_texture_scale(material.input_texture_scale());
    gm::shader_set_uniform_f(draw_uniforms_().shadowmapBias, material.input_shadowmap_bias());
    return *this;
}

namespace qirno::detail {

std::array<double, 4> qirno_instance_id_to_uniform(double id) {
    // the engine takes the id as a 64-bit integer; one outside that range
    // (or NaN) keeps no low bytes it could name
    const bool representable = std::isfinite(id) && std::fabs(id) < 9.2e18;
    const auto whole = representable ? static_cast<std::int64_t>(id) : std::int64_t{0};
    const auto bits = static_cast<std::uint64_t>(whole);
    // Id 258 is 0x102, so it gives 2/255, 1/255, 0 and 0. The unsigned copy keeps negative ids
    // well defined: -1 has all bits set and gives four ones. Ids that differ only above bit 31
    // give the same result.
    return {static_cast<double>(bits & 0xFF) / 255.0, static_cast<double>((bits >> 8) & 0xFF) / 255.0,
            static_cast<double>((bits >> 16) & 0xFF) / 255.0, static_cast<double>((bits >> 24) & 0xFF) / 255.0};
}

} // namespace qirno::detail
