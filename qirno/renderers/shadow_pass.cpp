#include "qirno/renderers/shadow_pass.hpp"

#include "qirno/render/render_pass.hpp"
#include "qirno/renderers/base_renderer.hpp"
#include "qirno/renderers/surface_check.hpp"
#include "qirno/scene/directional_light.hpp"
#include "qirno/scene/punctual_lights.hpp"
#include "qirno/shaders/base_shader.hpp"
#include "qirno/shaders/global_uniforms.hpp"

#include "engine/core/math.hpp"
#include "engine/core/matrix.hpp"
#include "engine/gpu/draw.hpp"
#include "engine/gpu/gpu_scopes.hpp"
#include "engine/gpu/texture.hpp"

namespace qirno::detail {

namespace {

// A disabled light is never packed for the shaders, so it cannot be the one
// whose shadow they apply.
bool casts(QIRNO_Light& light) {
    return light.Enabled && light.CastShadows && light.get_zfar_callback() && light.get_shadowmap_matrix_callback();
}

QIRNO_ShadowCaster take(std::shared_ptr<QIRNO_Light> light, double index) {
    QIRNO_ShadowCaster caster;
    caster.Matrix = light->get_shadowmap_matrix_callback()(*light);
    caster.ZFar = light->get_zfar_callback()(*light);
    caster.Light = std::move(light);
    caster.Index = index;
    return caster;
}

} // namespace

QIRNO_ShadowCaster qirno_shadow_caster_choose(bool enableShadows) {
    if (!enableShadows)
        return {};
    if (const auto sun = qirno_light_directional_get(); sun != nullptr && casts(*sun))
        return take(sun, -1.0);
    // held for the walk: a callback that clears the list leaves this one whole
    const std::shared_ptr<QIRNO_PunctualLightList> lights = qirno_punctual_lights();
    // the caster's place among the lights each kind of program packs: every
    // enabled light for the lit ones, the enabled ones that affect lightmaps
    // for the lightmap one; each program finds its own slot from the index
    int lit = 0;
    int lightmapped = 0;
    for (std::size_t index = 0; index < lights->size(); ++index) {
        const auto& light = (*lights)[index];
        if (light == nullptr || !light->Enabled)
            continue;
        if (casts(*light)) {
            // a caster past every program's slots would be drawn for nobody
            const bool packed =
                lit < program_punctual_slots || (light->AffectLightmaps && lightmapped < program_punctual_slots);
            return packed ? take(light, static_cast<double>(index)) : QIRNO_ShadowCaster{};
        }
        ++lit;
        lightmapped += light->AffectLightmaps ? 1 : 0;
    }
    return {};
}

} // namespace qirno::detail

void QIRNO_BaseRenderer::render_shadowmap_() {
    const qirno::detail::QIRNO_ShadowCaster caster = qirno::detail::qirno_shadow_caster_choose(EnableShadows);
    if (caster.Light == nullptr) {
        if (gm::surface_exists(surShadowmap_)) {
            gm::surface_free(surShadowmap_);
            surShadowmap_ = gm::Surface(gm::noone);
        }
        qirno_shader_unset_global("qirno_Shadowmap");
        qirno_shader_set_global_f("qirno_ShadowmapEnableVS", 0.0);
        qirno_shader_set_global_f("qirno_ShadowmapEnablePS", 0.0);
        return;
    }
    QIRNO_Light& light = *caster.Light;

    qirno_render_pass_set(QIRNO_ERenderPass::Shadows);
    const double resolution = light.ShadowmapResolution;
    surShadowmap_ = qirno_surface_check(surShadowmap_, resolution, resolution);
    {
        // The reset gives back the caller's view and projection: the pass
        // leaves the camera's matrices current, not the caster's.
        const gm::SurfaceTargetScope target(surShadowmap_);
        gm::draw_clear(gm::c_red);
        gm::matrix_set(gm::matrix_view, light.get_view_matrix_callback()(light));
        gm::matrix_set(gm::matrix_projection, light.get_proj_matrix_callback()(light));
        qirno_shader_set_global_f("qirno_ZFar", light.get_zfar_callback()(light));
        submit_queues_(false);
    }

    const gm::Texture texture = gm::surface_get_texture(surShadowmap_);
    qirno_shader_set_global_f("qirno_ShadowmapEnableVS", 1.0);
    qirno_shader_set_global_f("qirno_ShadowmapEnablePS", 1.0);
    qirno_shader_set_global_sampler("qirno_Shadowmap", texture);
    qirno_shader_set_global_sampler_mip_enable("qirno_Shadowmap", 1);
    qirno_shader_set_global_sampler_filter("qirno_Shadowmap", true);
    qirno_shader_set_global_sampler_repeat("qirno_Shadowmap", false);
    qirno_shader_set_global_f2("qirno_ShadowmapTexel", gm::texture_get_texel_width(texture),
                               gm::texture_get_texel_height(texture));
    qirno_shader_set_global_f("qirno_ShadowmapArea", caster.ZFar);
    qirno_shader_set_global_f("qirno_ShadowmapNormalOffset", ShadowmapNormalOffset);
    qirno_shader_set_global_matrix_array("qirno_ShadowmapMatrix", std::make_shared<std::vector<double>>(caster.Matrix));
    qirno_shader_set_global_f("qirno_ShadowCasterIndex", caster.Index);
}
