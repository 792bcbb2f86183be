/*
 * Builds the terrain's two shaders and two materials on demand and enters them in the registries
 * under fixed names. Each getter fills its own slot in the shared terrain state, and calling one
 * also builds what it depends on: the unlit material clones the lit one, which in turn takes the
 * lit shader. Start-up registers the terrain's assets first, then calls the registration function
 * here, which fills all four slots.
 */
#include "qirno/terrain/terrain_materials.hpp"

#include "qirno/core/state_slot.hpp"
#include "qirno/materials/builtin_materials.hpp"
#include "qirno/materials/default_material.hpp"
#include "qirno/materials/material_registry.hpp"
#include "qirno/model/vertex_format_record.hpp"
#include "qirno/render/render_pass.hpp"
#include "qirno/shaders/default_shader.hpp"
#include "qirno/shaders/shader_registry.hpp"
#include "qirno/terrain/terrain_assets.hpp"
#include "qirno/terrain/terrain_state.hpp"

namespace qirno::detail {

const std::shared_ptr<QIRNO_DefaultShader>& qirno_shader_terrain() {
    return lazy_slot(terrain_state().qirnoShaderTerrain,
                     [] { return std::make_shared<QIRNO_DefaultShader>(program_terrain, *qirno_vformat_default()); });
}

const std::shared_ptr<QIRNO_DefaultShader>& qirno_shader_terrain_unlit() {
    return lazy_slot(terrain_state().qirnoShaderTerrainUnlit, [] {
        return std::make_shared<QIRNO_DefaultShader>(program_terrain_unlit, *qirno_vformat_default());
    });
}

const std::shared_ptr<QIRNO_DefaultMaterial>& qirno_material_terrain() {
    return lazy_slot(terrain_state().qirnoMaterialTerrain, [] {
        auto material = std::make_shared<QIRNO_DefaultMaterial>(qirno_shader_terrain());
        material->set_shader(QIRNO_ERenderPass::Shadows, qirno_shader_default_depth());
        material->Mipmapping = 1;
        material->Repeat = true;
        material->AlphaTest = 0.01;
        material->AlphaBlend = true;
        return material;
    });
}

const std::shared_ptr<QIRNO_DefaultMaterial>& qirno_material_terrain_unlit() {
    return lazy_slot(terrain_state().qirnoMaterialTerrainUnlit, [] {
        // The slot holds a QIRNO_DefaultMaterial, hence the cast of the clone. The copy brings
        // along the Shadows shader, the mipmapping, the repeat and both alpha settings, so only
        // the Forward shader has to be replaced.
        auto material = std::dynamic_pointer_cast<QIRNO_DefaultMaterial>(qirno_material_terrain()->clone());
        material->set_shader(QIRNO_ERenderPass::Forward, qirno_shader_terrain_unlit());
        return material;
    });
}

// This runs the unlit getter too, so its clone is taken here at the latest: settings changed on
// the lit material afterwards do not carry over to the unlit one.
void qirno_register_terrain_materials() {
    qirno_shader_register("QIRNO_SHADER_TERRAIN", qirno_shader_terrain());
    // its own shader: a lookup of the unlit name must not give the lit one
    qirno_shader_register("QIRNO_SHADER_TERRAIN_UNLIT", qirno_shader_terrain_unlit());
    qirno_material_register("QIRNO_MATERIAL_TERRAIN", qirno_material_terrain());
    qirno_material_register("QIRNO_MATERIAL_TERRAIN_UNLIT", qirno_material_terrain_unlit());
}

} // namespace qirno::detail
