// The scene-lighting half of QIRNO_BaseShader: what every program receives
// when it becomes current.
#include "qirno/shaders/base_shader.hpp"

#include "qirno/scene/ambient_light.hpp"
#include "qirno/scene/directional_light.hpp"
#include "qirno/scene/fog.hpp"
#include "qirno/scene/image_based_light.hpp"
#include "qirno/scene/spot_light.hpp"
#include "qirno/shaders/global_uniforms.hpp"
#include "qirno/shaders/light_uploads.hpp"
#include "qirno/shaders/shaders_assets.hpp"
#include "qirno/shaders/shaders_state.hpp"
#include "qirno/shaders/sprite_assets.hpp"

#include "engine/core/math.hpp"
#include "engine/gpu/gpu_state.hpp"

#include <algorithm>
#include <cmath>

namespace {

int uniform(gm::Shader program, const char* name) { return gm::shader_get_uniform(program, name); }

using qirno::detail::upload_colour;

// The black sprite is looked up on the first call only and its texture is then kept in the shared
// shader state, so later program switches reuse it.
gm::Texture ibl_fallback() {
    auto& fallback = qirno::detail::shaders_state().qirnoIblNull;
    if (!fallback)
        fallback = gm::sprite_get_texture(qirno::detail::qirno_sprite_asset(qirno::detail::sprite_black), 0);
    return *fallback;
}

} // namespace

QIRNO_BaseShader& QIRNO_BaseShader::set_ibl(std::shared_ptr<QIRNO_ImageBasedLight> light) {
    gm::Texture texture = ibl_fallback();
    double texel = 0.0;
    // Only a missing argument falls back to the global light. A light that is passed in but
    // disabled is not replaced by it: the black texture and a texel of 0 are sent instead.
    if (light == nullptr)
        light = qirno_ibl_get();
    if (light != nullptr && light->Enabled) {
        texture = light->Texture;
        texel = light->Texel;
    }
    qirno::detail::upload_ibl(texture, texel);
    return *this;
}

QIRNO_BaseShader& QIRNO_BaseShader::set_ambient_light(std::optional<QIRNO_Color> up, std::optional<QIRNO_Color> down) {
    const gm::Shader program = gm::shader_current();
    // Each half falls back on its own, so a caller can override one colour and leave the other to
    // the global setting.
    upload_colour(uniform(program, "qirno_LightAmbientUp"), up.value_or(qirno_light_ambient_get_up()));
    upload_colour(uniform(program, "qirno_LightAmbientDown"), down.value_or(qirno_light_ambient_get_down()));
    return *this;
}

QIRNO_BaseShader& QIRNO_BaseShader::set_directional_light(std::shared_ptr<QIRNO_DirectionalLight> light) {
    if (light == nullptr)
        light = qirno_light_directional_get();
    // A disabled light is handed over as null, the same as having no light. The raw pointer stays
    // valid because `light` keeps its owner alive for the call.
    qirno::detail::upload_directional(light != nullptr && light->Enabled ? light.get() : nullptr);
    return *this;
}

QIRNO_BaseShader& QIRNO_BaseShader::set_point_lights(const QIRNO_PunctualLightList* lights) {
    set_punctual_lights(lights);
    return *this;
}

QIRNO_BaseShader& QIRNO_BaseShader::set_punctual_lights(const QIRNO_PunctualLightList* lights) {
    // held for the call, so that a list cleared meanwhile stays readable
    const std::shared_ptr<QIRNO_PunctualLightList> global =
        lights == nullptr ? qirno::detail::qirno_punctual_lights() : nullptr;
    qirno::detail::upload_punctual(lights ? *lights : *global,
                                   qirno::detail::qirno_punctual_slot_count(MaxPunctualLights),
                                   [](const QIRNO_PunctualLight&) { return true; });
    return *this;
}

QIRNO_BaseShader& QIRNO_BaseShader::set_fog(std::optional<QIRNO_Color> color, std::optional<double> intensity,
                                            std::optional<double> start, std::optional<double> end) {
    const QIRNO_Color c = color.value_or(qirno_fog_get_color());
    const double s = start.value_or(qirno_fog_get_start());
    const double e = end.value_or(qirno_fog_get_end());
    // a fog that starts where it ends is a step at that distance: a range of
    // zero would send an infinite reciprocal, which the programs' fog term
    // turns into NaN exactly at the start
    const double range = e - s;
    // A start of 100 and an end of 300 give 1 / 200 = 0.005. An end before the start keeps its
    // sign, so 300 to 100 gives -0.005.
    const double rcpRange = std::fabs(range) < gm::math_epsilon ? 1.0 / gm::math_epsilon : 1.0 / range;
    const gm::Shader program = gm::shader_current();
    upload_colour(uniform(program, "qirno_FogColor"), c);
    gm::shader_set_uniform_f(uniform(program, "qirno_FogIntensity"), intensity.value_or(qirno_fog_get_intensity()));
    gm::shader_set_uniform_f(uniform(program, "qirno_FogStart"), s);
    gm::shader_set_uniform_f(uniform(program, "qirno_FogRcpRange"), rcpRange);
    return *this;
}

// The program must already be current, since the uniform names are looked up on whatever shader is
// current. Every setter is called without arguments and so takes the global settings; a caller
// that wants other values has to call the setter again afterwards.
void QIRNO_BaseShader::on_set() {
    set_cam_pos();
    set_exposure();
    set_ibl();
    set_ambient_light();
    set_directional_light();
    set_punctual_lights();
    set_fog();
    // Without this the stage could still hold a texture bound there earlier.
    gm::texture_set_stage(gm::shader_get_sampler_index(gm::shader_current(), "qirno_SSAO"),
                          gm::sprite_get_texture(qirno::detail::qirno_sprite_asset(qirno::detail::sprite_white), 0));
}

namespace qirno::detail {

int qirno_punctual_slot_count(double maxPunctualLights) {
    // Written as a negated comparison so that NaN also ends here and gives no slots.
    if (!(maxPunctualLights > 0.0))
        return 0;
    // The cap is applied before the cast because an infinite value has no int to convert to. 8.7
    // gives 8, 0.5 gives 0 and 10000 gives 4096.
    return static_cast<int>(std::min(std::floor(maxPunctualLights), 4096.0));
}

// Counts lights by the same skips, in the same order, as qirno_pack_punctual_lights, so the result
// is the record that light gets there. A change to one loop's conditions must be made in the
// other. With a disabled light A followed by B and C, looking for C returns 1.
int qirno_punctual_slot_of(const QIRNO_PunctualLightList& lights, int slots,
                           const std::function<bool(const QIRNO_PunctualLight&)>& admit,
                           const QIRNO_PunctualLight* light) {
    int slot = 0;
    for (const auto& other : lights) {
        if (slot >= slots)
            break;
        if (other == nullptr || !other->Enabled || !admit(*other))
            continue;
        // Compared only after the skips, so a disabled or rejected light is not found. A null
        // `light` is not found either, because null entries never get this far.
        if (other.get() == light)
            return slot;
        ++slot;
    }
    return -1;
}

// Returns the caster's slot in `lights`, -1 when the directional light casts, or -2 when the
// caster is a punctual light that has no slot in this list.
double qirno_shadow_caster_slot(const QIRNO_PunctualLightList& lights, int slots,
                                const std::function<bool(const QIRNO_PunctualLight&)>& admit) {
    // no caster published yet reads as the directional light, which only
    // matters once a shadow map is
    const auto published = qirno_shader_get_global("qirno_ShadowCasterIndex");
    const double* index = std::get_if<double>(&published);
    if (index == nullptr || *index < 0.0)
        return -1.0;
    // the index names a light of the published list; the program may pack
    // another list, so the light is looked for by identity
    const std::shared_ptr<QIRNO_PunctualLightList> global = qirno_punctual_lights();
    // This must come before the cast to an array index. NaN fails the comparison and gives -2, as
    // do an index past the end and a fraction such as 1.5.
    if (!(*index < static_cast<double>(global->size())) || *index != std::floor(*index))
        return -2.0;
    const int slot = qirno_punctual_slot_of(lights, slots, admit, (*global)[static_cast<std::size_t>(*index)].get());
    return slot < 0 ? -2.0 : static_cast<double>(slot);
}

void qirno_pack_punctual_lights(const QIRNO_PunctualLightList& lights, int slots,
                                const std::function<bool(const QIRNO_PunctualLight&)>& admit, std::vector<double>& a,
                                std::vector<double>& b) {
    // Both arrays are cleared in full, so slots left without a light read as zeros and nothing
    // remains from an earlier use of the vectors.
    a.assign(static_cast<std::size_t>(slots) * 8, 0.0);
    b.assign(static_cast<std::size_t>(slots) * 6, 0.0);
    std::size_t ia = 0, ib = 0;
    for (const auto& light : lights) {
        if (ia >= a.size())
            break;
        if (light == nullptr || !light->Enabled || !admit(*light))
            continue;
        light->position().ToArray(a, static_cast<double>(ia));
        const QIRNO_Color& colour = light->color();
        a[ia + 3] = light->Range;
        // The colour channels are scaled from 0-255 to 0-1 while alpha is copied unscaled: a red
        // of 255 becomes 1.0 and a green of 128 about 0.502.
        a[ia + 4] = colour.Red / 255.0;
        a[ia + 5] = colour.Green / 255.0;
        a[ia + 6] = colour.Blue / 255.0;
        a[ia + 7] = colour.Alpha;
        ia += 8;
        // A light of another kind leaves its six values at zero, so the leading 1.0 is what marks
        // a spot. The cone angles are stored as cosines of degrees.
        if (light->is_instance<QIRNO_SpotLight>()) {
            const auto& spot = static_cast<const QIRNO_SpotLight&>(*light);
            b[ib] = 1.0;
            b[ib + 1] = gm::dcos(spot.AngleInner);
            b[ib + 2] = gm::dcos(spot.AngleOuter);
            spot.Direction.ToArray(b, static_cast<double>(ib + 3));
        }
        // Advances for every packed light, spot or not, so that light n stays at a[8n] and b[6n].
        // The third light, for example, starts at a[16] and b[12].
        ib += 6;
    }
}

} // namespace qirno::detail
