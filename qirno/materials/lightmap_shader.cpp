/*
 * Uploads the scene's light for lightmapped geometry, with excluded light replaced by black, zeros
 * or null. Each light setter starts from its argument or, failing that, from the global light, and
 * applies the same lightmap filter to either. Ambient colours and the lightmap go to the program
 * that is current at the time of the call, so the shader must be set first. Once it is, on_set
 * binds the global lightmap, and set_material may then put a material's own texture on the same
 * sampler.
 */
#include "qirno/materials/lightmap_shader.hpp"

#include "qirno/materials/asset_texture.hpp"
#include "qirno/materials/lightmap_material.hpp"
#include "qirno/materials/materials_state.hpp"
#include "qirno/scene/ambient_light.hpp"
#include "qirno/scene/directional_light.hpp"
#include "qirno/scene/image_based_light.hpp"
#include "qirno/scene/punctual_lights.hpp"
#include "qirno/shaders/light_uploads.hpp"
#include "qirno/shaders/shaders_assets.hpp"

#include "engine/gpu/gpu_state.hpp"

namespace {

int uniform(gm::Shader program, const char* name) { return gm::shader_get_uniform(program, name); }

using qirno::detail::upload_colour;

// Null counts as excluded, so callers can pass on whatever the global getters give them.
bool affects_lightmaps(const QIRNO_Light* light) {
    return light != nullptr && light->Enabled && light->AffectLightmaps;
}

} // namespace

QIRNO_BaseShader& QIRNO_DefaultLightmapShader::set_ibl(std::shared_ptr<QIRNO_ImageBasedLight> light) {
    // Taken by reference, so that the black texture fetched on first use stays in the shared state
    // for later calls.
    auto& fallback = qirno::detail::materials_state().lightmapIblNull;
    if (!fallback)
        fallback = qirno::detail::material_asset_texture(qirno::detail::sprite_black);
    gm::Texture texture = *fallback;
    double texel = 0.0;
    if (light == nullptr)
        light = qirno_ibl_get();
    // An excluded light keeps the black texture and a texel of 0.0. The upload below happens
    // either way, replacing what an earlier light left there.
    if (affects_lightmaps(light.get())) {
        texture = light->Texture;
        texel = light->Texel;
    }
    qirno::detail::upload_ibl(texture, texel);
    return *this;
}

QIRNO_BaseShader& QIRNO_DefaultLightmapShader::set_ambient_light(std::optional<QIRNO_Color> up,
                                                                 std::optional<QIRNO_Color> down) {
    const gm::Shader program = gm::shader_current();
    const int upHandle = uniform(program, "qirno_LightAmbientUp");
    const int downHandle = uniform(program, "qirno_LightAmbientDown");
    // The flag also governs colours passed in: while it is off, both arguments are ignored and
    // zeros go up.
    if (qirno_light_ambient_get_affect_lightmaps()) {
        // Each colour falls back by itself, so a call with only `up` combines it with the global
        // `down`.
        upload_colour(upHandle, up.value_or(qirno_light_ambient_get_up()));
        upload_colour(downHandle, down.value_or(qirno_light_ambient_get_down()));
    } else {
        gm::shader_set_uniform_f(upHandle, 0.0, 0.0, 0.0, 0.0);
        gm::shader_set_uniform_f(downHandle, 0.0, 0.0, 0.0, 0.0);
    }
    return *this;
}

QIRNO_BaseShader& QIRNO_DefaultLightmapShader::set_directional_light(std::shared_ptr<QIRNO_DirectionalLight> light) {
    if (light == nullptr)
        light = qirno_light_directional_get();
    // An excluded light goes up as null; the global light does not step in for an explicit one
    // that is disabled.
    qirno::detail::upload_directional(affects_lightmaps(light.get()) ? light.get() : nullptr);
    return *this;
}

QIRNO_BaseShader& QIRNO_DefaultLightmapShader::set_punctual_lights(const QIRNO_PunctualLightList* lights) {
    // held for the call, so that a list cleared meanwhile stays readable
    const std::shared_ptr<QIRNO_PunctualLightList> global =
        lights == nullptr ? qirno::detail::qirno_punctual_lights() : nullptr;
    qirno::detail::upload_punctual(lights ? *lights : *global,
                                   qirno::detail::qirno_punctual_slot_count(MaxPunctualLights),
                                   [](const QIRNO_PunctualLight& light) { return light.AffectLightmaps; });
    return *this;
}

QIRNO_DefaultLightmapShader& QIRNO_DefaultLightmapShader::set_lightmap(std::optional<gm::Texture> texture) {
    const int stage = gm::shader_get_sampler_index(gm::shader_current(), "qirno_Lightmap");
    gm::texture_set_stage(stage, texture.value_or(qirno_lightmap_get()));
    // Set for this stage alone, so the other samplers keep their own mip and filter settings.
    gm::gpu_set_tex_mip_enable_ext(stage, 0);
    gm::gpu_set_tex_filter_ext(stage, true);
    return *this;
}

void QIRNO_DefaultLightmapShader::on_set() {
    QIRNO_DefaultShader::on_set();
    set_lightmap();
}

QIRNO_DefaultLightmapShader& QIRNO_DefaultLightmapShader::set_material(const QIRNO_MaterialInputs& material) {
    QIRNO_DefaultShader::set_material(material);
    // a material of another class brings no lightmap of its own
    const auto* lightmapped = dynamic_cast<const QIRNO_DefaultLightmapMaterial*>(&material);
    if (lightmapped != nullptr && lightmapped->Lightmap)
        set_lightmap(*lightmapped->Lightmap);
    return *this;
}

gm::Texture qirno_lightmap_get() { return qirno::detail::materials_state().qirnoLightmap; }

void qirno_lightmap_set(gm::Texture texture) { qirno::detail::materials_state().qirnoLightmap = texture; }
