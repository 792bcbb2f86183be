// Applying and resetting materials.

#include "qirno/materials/material.hpp"

#include "qirno/materials/material_render_hooks.hpp"
#include "qirno/materials/materials_state.hpp"
#include "qirno/model/vertex_format.hpp"
#include "qirno/shaders/global_uniforms.hpp"
#include "qirno/shaders/shader.hpp"

#include "engine/core/debug.hpp"
#include "engine/gpu/gpu_state.hpp"

#include <string>

namespace {

// These numbers serve both as indices into Shaders and as bit positions in RenderPass, so pass 5
// is bit 32.
constexpr int shadows_pass = 0;
constexpr int depth_only_pass = 1;
constexpr int id_pass = 5;

// Passes whose output is data (depth, instance ids) rather than colour: they
// draw opaque with depth on whatever the material says, as blending would
// corrupt the packed depth and the id's top byte.
bool is_data_pass(int pass) { return pass == shadows_pass || pass == depth_only_pass || pass == id_pass; }

// The engine takes anisotropy as a whole level from 1 to 16; a value from a
// file or from code may be anything, NaN included.
int anisotropy_level(double anisotropy) {
    // Written as a negation so that NaN, which fails every comparison, ends up at 1 too. So 0.5
    // gives 1, 7.9 gives 7 and 40 gives 16; the upper limit comes before the cast, as converting a
    // double too large for an int is undefined.
    if (!(anisotropy >= 1.0))
        return 1;
    return anisotropy >= 16.0 ? 16 : static_cast<int>(anisotropy);
}

void set_gpu_state(const QIRNO_Material& material, bool dataPass) {
    // Culling, the depth function and the texture settings still come from the material in a data
    // pass.
    gm::gpu_set_blendmode(dataPass ? 0 : material.BlendMode);
    gm::gpu_set_blendenable(dataPass ? false : material.AlphaBlend);
    gm::gpu_set_cullmode(material.Culling);
    gm::gpu_set_zwriteenable(dataPass ? true : material.ZWrite);
    gm::gpu_set_ztestenable(dataPass ? true : material.ZTest);
    gm::gpu_set_zfunc(material.ZFunc);
    gm::gpu_set_tex_mip_enable(material.Mipmapping);
    gm::gpu_set_tex_mip_bias(material.MipBias);
    gm::gpu_set_tex_mip_filter(material.MipFilter);
    gm::gpu_set_tex_min_mip(material.MipMin);
    gm::gpu_set_tex_max_mip(material.MipMax);
    gm::gpu_set_tex_max_aniso(anisotropy_level(material.Anisotropy));
    gm::gpu_set_tex_filter(material.Filtering);
    gm::gpu_set_tex_repeat(material.Repeat);
    if (dataPass)
        gm::gpu_set_colorwriteenable(true, true, true, true);
}

} // namespace

bool QIRNO_Material::apply(const QIRNO_VertexFormat& vertexFormat) {
    libraryStamp_.check(name_ ? "QIRNO_Material \"" + *name_ + "\"" : std::string("QIRNO_Material"));
    auto& state = qirno::detail::materials_state();
    const int pass = qirno::detail::material_render_pass();
    // The range test has to come before the shift and the array access that rely on it.
    if (pass < 0 || pass >= static_cast<int>(Shaders.size()) || ((RenderPass >> pass) & 1) == 0)
        return false;
    // a pass bit without a shader (set_shader given none) takes no part
    QIRNO_Shader* shader = Shaders[static_cast<std::size_t>(pass)].get();
    if (shader == nullptr)
        return false;
    const gm::Shader raw = shader->get_variant(vertexFormat);
    if (raw.is_none()) {
        gm::show_debug_message("WARNING: Shader variant for vertex format " + std::to_string(vertexFormat.get_hash()) +
                               " was not found! Material not applied!");
        return false;
    }

    bool shaderChanged = false;
    QIRNO_Shader* current = qirno::detail::qirno_shader_current();
    // Both are compared because one shader has several variants: another vertex format can need
    // another program while the shader object stays the same.
    if (current != shader || gm::shader_current() != raw) {
        if (current != nullptr)
            current->reset();
        gm::shader_set(raw);
        qirno::detail::qirno_shader_set_current(shader);
        shaderChanged = true;
    }

    if (state.qirnoMaterialCurrent != this) {
        // While a material is current, exactly one pushed state belongs to it. Going from one
        // material to the next pops once and pushes once, so the stack does not grow with the
        // number of draws.
        if (state.qirnoMaterialCurrent != nullptr)
            gm::gpu_pop_state();
        gm::gpu_push_state();
        if (shaderChanged) {
            // Runs after the push, so that texture settings it makes, such as those for the
            // lightmap, go away with the pop. Clearing the flag keeps the block further down from
            // uploading everything again.
            shader->on_set();
            qirno::detail::qirno_shader_set_globals(raw);
            shaderChanged = false;
        }
        set_gpu_state(*this, is_data_pass(pass));
        // Has to follow on_set, which binds the global lightmap that a material's own one
        // replaces.
        shader->set_material(*this);
        state.qirnoMaterialCurrent = this;
    }

    // Reached with the flag set when this material was already current but its program changed,
    // for example for a second vertex format. The pushed GPU state still holds, while the new
    // program needs its uniforms.
    if (shaderChanged) {
        shader->on_set();
        qirno::detail::qirno_shader_set_globals(raw);
        shader->set_material(*this);
    }

    // Runs even when nothing was uploaded. Settings changed here are not sent by this apply.
    if (OnApply)
        OnApply(*this);
    return true;
}

QIRNO_Material& QIRNO_Material::reset() {
    qirno_material_reset();
    return *this;
}

void qirno_material_reset() {
    auto& state = qirno::detail::materials_state();
    // Pops only what apply pushed, so a second reset leaves the stack alone. The shader is ended
    // separately, as it may be current without a material.
    if (state.qirnoMaterialCurrent != nullptr) {
        gm::gpu_pop_state();
        state.qirnoMaterialCurrent = nullptr;
    }
    if (QIRNO_Shader* current = qirno::detail::qirno_shader_current())
        current->reset();
}
