/*
 * Builds the library's stock vertex formats, shaders and materials on demand and registers most of
 * them by name. Each getter keeps its object in a slot of materials_state(), so callers share one
 * instance, and a change made through one of them is seen by the others. Getters call the ones
 * they depend on, a material its shader and a shader its vertex formats, so they can be called in
 * any order. qirno_register_builtin_materials() calls the getters of what it registers and thereby
 * builds those objects at start-up.
 */
#include "qirno/materials/builtin_materials.hpp"

#include "qirno/materials/asset_texture.hpp"
#include "qirno/materials/base_material.hpp"
#include "qirno/materials/default_material.hpp"
#include "qirno/materials/lightmap_material.hpp"
#include "qirno/materials/lightmap_shader.hpp"
#include "qirno/materials/material_registry.hpp"
#include "qirno/materials/material_render_hooks.hpp"
#include "qirno/materials/materials_assets.hpp"
#include "qirno/materials/materials_state.hpp"
#include "qirno/materials/sprite_shader.hpp"
#include "qirno/core/state_slot.hpp"
#include "qirno/model/vertex_format.hpp"
#include "qirno/model/vertex_format_record.hpp"
#include "qirno/shaders/base_shader.hpp"
#include "qirno/shaders/default_shader.hpp"
#include "qirno/shaders/shader_registry.hpp"
#include "qirno/shaders/shaders_assets.hpp"

namespace qirno::detail {

const std::shared_ptr<QIRNO_VertexFormat>& qirno_vformat_default_lightmap() {
    return vertex_format_once(materials_state().qirnoVFormatDefaultLightmap, [] {
        QIRNO_VertexFormat::Record record;
        record.Vertices = true;
        record.Normals = true;
        record.TextureCoords = true;
        record.TextureCoords2 = true;
        record.TangentW = true;
        return std::make_shared<QIRNO_VertexFormat>(record);
    });
}

const std::shared_ptr<QIRNO_VertexFormat>& qirno_vformat_default_sprite() {
    return vertex_format_once(materials_state().qirnoVFormatDefaultSprite, [] {
        // The three flags that are true, the first, third and fourth, stand for position, texture
        // coordinates and colour.
        return std::make_shared<QIRNO_VertexFormat>(true, false, true, true, false, false, false);
    });
}

const std::shared_ptr<QIRNO_DefaultShader>& qirno_shader_default() {
    return lazy_slot(materials_state().qirnoShaderDefault, [] {
        auto shader = std::make_shared<QIRNO_DefaultShader>(program_default, *qirno_vformat_default());
        // Variants put further programs for other vertex formats into the same shader object, so
        // one material can draw static, animated and batched models. Each program must be paired
        // with the format it was written for.
        shader->add_variant(program_default_animated, *qirno_vformat_default_animated());
        shader->add_variant(program_default_batched, *qirno_vformat_default_batched());
        return shader;
    });
}

const std::shared_ptr<QIRNO_DefaultShader>& qirno_shader_default_unlit() {
    return lazy_slot(materials_state().qirnoShaderDefaultUnlit, [] {
        auto shader = std::make_shared<QIRNO_DefaultShader>(program_default_unlit, *qirno_vformat_default());
        shader->add_variant(program_default_unlit_animated, *qirno_vformat_default_animated());
        shader->add_variant(program_default_unlit_batched, *qirno_vformat_default_batched());
        return shader;
    });
}

const std::shared_ptr<QIRNO_DefaultLightmapShader>& qirno_shader_default_lightmap() {
    return lazy_slot(materials_state().qirnoShaderDefaultLightmap, [] {
        return std::make_shared<QIRNO_DefaultLightmapShader>(program_default_lightmap,
                                                             *qirno_vformat_default_lightmap());
    });
}

const std::shared_ptr<QIRNO_DefaultSpriteShader>& qirno_shader_default_sprite() {
    return lazy_slot(materials_state().qirnoShaderDefaultSprite, [] {
        return std::make_shared<QIRNO_DefaultSpriteShader>(program_default_sprite, *qirno_vformat_default_sprite());
    });
}

// One shader covers the depth drawing of four formats, the lightmap format included. That is why
// the registration below can give this same object for the plain, animated, batched and lightmap
// depth names.
const std::shared_ptr<QIRNO_BaseShader>& qirno_shader_default_depth() {
    return lazy_slot(materials_state().qirnoShaderDefaultDepth, [] {
        auto shader = std::make_shared<QIRNO_BaseShader>(program_depth, *qirno_vformat_default());
        shader->add_variant(program_depth_animated, *qirno_vformat_default_animated());
        shader->add_variant(program_depth_batched, *qirno_vformat_default_batched());
        shader->add_variant(program_depth_lightmap, *qirno_vformat_default_lightmap());
        return shader;
    });
}

const std::shared_ptr<QIRNO_DefaultMaterial>& qirno_default_material() {
    return lazy_slot(materials_state().qirnoMaterialDefault, [] {
        auto material = std::make_shared<QIRNO_DefaultMaterial>(qirno_shader_default());
        // The constructor fills the normal, specular, subsurface and emissive textures but not the
        // base one, so it is set here. The sprite asset has to exist by the first call, since
        // material_asset_texture throws for an index without one.
        material->BaseOpacity = material_asset_texture(sprite_default_base);
        return material;
    });
}

const std::shared_ptr<QIRNO_DefaultMaterial>& qirno_material_default_unlit() {
    return lazy_slot(materials_state().qirnoMaterialDefaultUnlit, [] {
        auto material = std::make_shared<QIRNO_DefaultMaterial>(qirno_shader_default_unlit());
        material->BaseOpacity = material_asset_texture(sprite_default_base);
        return material;
    });
}

const std::shared_ptr<QIRNO_DefaultLightmapMaterial>& qirno_material_default_lightmap() {
    return lazy_slot(materials_state().qirnoMaterialDefaultLightmap,
                     [] { return std::make_shared<QIRNO_DefaultLightmapMaterial>(qirno_shader_default_lightmap()); });
}

// A QIRNO_DefaultMaterial that differs from the default one in its shader and in having no base
// texture set here; its other textures are still the constructor's defaults.
const std::shared_ptr<QIRNO_DefaultMaterial>& qirno_material_default_sprite() {
    return lazy_slot(materials_state().qirnoMaterialDefaultSprite,
                     [] { return std::make_shared<QIRNO_DefaultMaterial>(qirno_shader_default_sprite()); });
}

const std::shared_ptr<QIRNO_BaseMaterial>& qirno_material_sky() {
    auto& state = materials_state();
    // The queue must be made before the material, whose builder reads this slot for its
    // RenderQueue. It has a slot of its own in the materials state, apart from the material that
    // points to it.
    lazy_slot(state.qirnoSkyRenderQueue, [] { return material_render_queue_create("Sky", -4294967295.0); });
    return lazy_slot(state.qirnoMaterialSky, [&state] {
        auto shader = std::make_shared<QIRNO_BaseShader>(program_sky, *qirno_vformat_default());
        auto material = std::make_shared<QIRNO_BaseMaterial>(shader);
        material->Culling = 0;
        material->Mipmapping = 0;
        // With depth neither written nor tested, the sky hides nothing and whatever is drawn later
        // covers it. This only works because its queue replays before the others; in a later queue
        // it would paint over the scene.
        material->ZWrite = false;
        material->ZTest = false;
        material->Filtering = true;
        material->RenderQueue = state.qirnoSkyRenderQueue;
        return material;
    });
}

// Several names lead to one object, and the order of the calls decides which name is an object's
// last. The depth shader, for example, is registered as DEFAULT_DEPTH, DEPTH, DEPTH_ANIMATED,
// DEPTH_BATCHED and LIGHTMAP_DEPTH, so it ends with QIRNO_SHADER_LIGHTMAP_DEPTH; the default
// material ends with QIRNO_MATERIAL_DEFAULT_BATCHED. Keep the order when adding a name, and put a
// new alias before the name that should stay last.
void qirno_register_builtin_materials() {
    qirno_shader_register("QIRNO_SHADER_DEFAULT", qirno_shader_default());
    qirno_shader_register("QIRNO_SHADER_DEFAULT_DEPTH", qirno_shader_default_depth());
    qirno_shader_register("QIRNO_SHADER_DEFAULT_LIGHTMAP", qirno_shader_default_lightmap());
    qirno_shader_register("QIRNO_SHADER_DEFAULT_SPRITE", qirno_shader_default_sprite());
    qirno_material_register("QIRNO_MATERIAL_DEFAULT", qirno_default_material());
    qirno_material_register("QIRNO_MATERIAL_DEFAULT_LIGHTMAP", qirno_material_default_lightmap());
    qirno_material_register("QIRNO_MATERIAL_DEFAULT_SPRITE", qirno_material_default_sprite());
    qirno_shader_register("QIRNO_SHADER_DEPTH", qirno_shader_default_depth());
    qirno_shader_register("QIRNO_SHADER_DEPTH_ANIMATED", qirno_shader_default_depth());
    qirno_shader_register("QIRNO_SHADER_DEPTH_BATCHED", qirno_shader_default_depth());
    qirno_shader_register("QIRNO_SHADER_LIGHTMAP", qirno_shader_default_lightmap());
    qirno_shader_register("QIRNO_SHADER_LIGHTMAP_DEPTH", qirno_shader_default_depth());
    qirno_shader_register("QIRNO_SHADER_SPRITE", qirno_shader_default_sprite());
    qirno_shader_register("QIRNO_SHADER_DEFAULT_ANIMATED", qirno_shader_default());
    qirno_shader_register("QIRNO_SHADER_DEFAULT_BATCHED", qirno_shader_default());
    qirno_material_register("QIRNO_MATERIAL_DEFAULT_ANIMATED", qirno_default_material());
    qirno_material_register("QIRNO_MATERIAL_DEFAULT_BATCHED", qirno_default_material());
    qirno_material_register("QIRNO_MATERIAL_LIGHTMAP", qirno_material_default_lightmap());
    qirno_material_register("QIRNO_MATERIAL_SPRITE", qirno_material_default_sprite());
    // the sky's shader is named as the others are, so that the sky material
    // and the sky's own clones can be written to material files
    constexpr int forward_pass = 3;
    // The sky shader has no getter or slot of its own; it is held by the sky material, so it is
    // fetched back from the pass the material was built with.
    qirno_shader_register("QIRNO_SHADER_SKY", qirno_material_sky()->get_shader(forward_pass));
    qirno_material_register("QIRNO_MATERIAL_SKY", qirno_material_sky());
}

} // namespace qirno::detail
