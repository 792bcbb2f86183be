/*
 * Converts scene lights into uniform and texture-stage settings of the current program. Apart from
 * upload_colour, which is given its handle, the functions look their uniforms up by name on each
 * call, so the target program has to be set first.
 */
#include "qirno/shaders/light_uploads.hpp"

#include "qirno/scene/directional_light.hpp"
#include "qirno/shaders/base_shader.hpp"

#include "engine/gpu/gpu_state.hpp"
#include "engine/gpu/shader.hpp"

#include <vector>

namespace qirno::detail {

namespace {

int uniform(const char* name) { return gm::shader_get_uniform(gm::shader_current(), name); }

} // namespace

void upload_colour(int handle, const QIRNO_Color& colour) {
    // Alpha goes through undivided: red 51 with alpha 1 is sent as 0.2 and 1.
    gm::shader_set_uniform_f(handle, colour.Red / 255.0, colour.Green / 255.0, colour.Blue / 255.0, colour.Alpha);
}

void upload_ibl(gm::Texture texture, double texel) {
    const int stage = gm::shader_get_sampler_index(gm::shader_current(), "qirno_IBL");
    gm::texture_set_stage(stage, texture);
    gm::gpu_set_tex_mip_enable_ext(stage, 0);
    gm::gpu_set_tex_filter_ext(stage, true);
    gm::gpu_set_tex_repeat_ext(stage, false);
    gm::shader_set_uniform_f(uniform("qirno_IBLTexel"), texel, texel);
}

void upload_directional(const QIRNO_DirectionalLight* light) {
    const int dir = uniform("qirno_LightDirectionalDir");
    const int colour = uniform("qirno_LightDirectionalColor");
    if (light != nullptr) {
        gm::shader_set_uniform_f(dir, light->Direction.X, light->Direction.Y, light->Direction.Z);
        upload_colour(colour, light->color());
    } else {
        // Sent even without a light, since a uniform keeps its last value and the previous light
        // would otherwise go on shining.
        gm::shader_set_uniform_f(dir, 0.0, 0.0, -1.0);
        gm::shader_set_uniform_f(colour, 0.0, 0.0, 0.0, 0.0);
    }
}

void upload_punctual(const QIRNO_PunctualLightList& lights, int slots,
                     const std::function<bool(const QIRNO_PunctualLight&)>& admit) {
    std::vector<double> a, b;
    // The caster slot below is computed from the same lights, slots and admit as this packing, so
    // the two agree; change the arguments of both calls together.
    qirno_pack_punctual_lights(lights, slots, admit, a, b);
    gm::shader_set_uniform_f_array(uniform("qirno_LightPunctualDataA"), a);
    gm::shader_set_uniform_f_array(uniform("qirno_LightPunctualDataB"), b);
    // the shadow's light in this program's own packing
    gm::shader_set_uniform_f(uniform("qirno_ShadowCasterSlot"), qirno_shadow_caster_slot(lights, slots, admit));
}

} // namespace qirno::detail
