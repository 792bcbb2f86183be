#include "qirno/materials/builtin_materials.hpp"

#include "qirno/materials/asset_texture.hpp"
#include "qirno/materials/base_material.hpp"
#include "qirno/materials/default_material.hpp"
#include "qirno/materials/lightmap_material.hpp"
#include "qirno/materials/lightmap_shader.hpp"
#include "qirno/materials/material_registry.hpp"
#include "qirno/materials/material_render_hooks.hpp"
#include "qirno/materials/materials_state.hpp"
#include "qirno/materials/sprite_shader.hpp"
#include "qirno/model/vertex_format_record.hpp"
#include "qirno/model/vertex_format.hpp"
#include "qirno/model/vertex_format_record.hpp"
#include "qirno/shaders/base_shader.hpp"
#include "qirno/shaders/default_shader.hpp"
#include "qirno/shaders/shader_registry.hpp"

namespace qirno::detail {

namespace {

template <class T>
const std::shared_ptr<T>& once(std::shared_ptr<T>& slot, auto build) {
    if (slot == nullptr)
        slot = build();
    return slot;
}

gm::Shader program(int index) { return gm::Shader(index); }

} // namespace

// A cached format is made again once a caller has deleted its engine format.
const std::shared_ptr<QIRNO_VertexFormat>& format_once(std::shared_ptr<QIRNO_VertexFormat>& slot, auto build) {
    if (vertex_format_cache_stale(slot))
        slot = build();
    return slot;
}

const std::shared_ptr<QIRNO_VertexFormat>& qirno_vformat_default_lightmap() {
    return format_once(materials_state().qirnoVFormatDefaultLightmap, [] {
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
    return format_once(materials_state().qirnoVFormatDefaultSprite, [] {
        return std::make_shared<QIRNO_VertexFormat>(true, false, true, true, false, false, false);
    });
}

const std::shared_ptr<QIRNO_DefaultShader>& qirno_shader_default() {
    return once(materials_state().qirnoShaderDefault, [] {
        auto shader = std::make_shared<QIRNO_DefaultShader>(program(27), *qirno_vformat_default());
        shader->add_variant(program(1), *qirno_vformat_default_animated());
        shader->add_variant(program(11), *qirno_vformat_default_batched());
        return shader;
    });
}

const std::shared_ptr<QIRNO_DefaultShader>& qirno_shader_default_unlit() {
    return once(materials_state().qirnoShaderDefaultUnlit, [] {
        auto shader = std::make_shared<QIRNO_DefaultShader>(program(9), *qirno_vformat_default());
        shader->add_variant(program(22), *qirno_vformat_default_animated());
        shader->add_variant(program(3), *qirno_vformat_default_batched());
        return shader;
    });
}

const std::shared_ptr<QIRNO_DefaultLightmapShader>& qirno_shader_default_lightmap() {
    return once(materials_state().qirnoShaderDefaultLightmap, [] {
        return std::make_shared<QIRNO_DefaultLightmapShader>(program(21), *qirno_vformat_default_lightmap());
    });
}

const std::shared_ptr<QIRNO_DefaultSpriteShader>& qirno_shader_default_sprite() {
    return once(materials_state().qirnoShaderDefaultSprite, [] {
        return std::make_shared<QIRNO_DefaultSpriteShader>(program(2), *qirno_vformat_default_sprite());
    });
}

const std::shared_ptr<QIRNO_BaseShader>& qirno_shader_default_depth() {
    return once(materials_state().qirnoShaderDefaultDepth, [] {
        auto shader = std::make_shared<QIRNO_BaseShader>(program(20), *qirno_vformat_default());
        shader->add_variant(program(23), *qirno_vformat_default_animated());
        shader->add_variant(program(32), *qirno_vformat_default_batched());
        shader->add_variant(program(5), *qirno_vformat_default_lightmap());
        return shader;
    });
}

const std::shared_ptr<QIRNO_DefaultMaterial>& qirno_default_material() {
    return once(materials_state().qirnoMaterialDefault, [] {
        auto material = std::make_shared<QIRNO_DefaultMaterial>(qirno_shader_default());
        material->BaseOpacity = material_asset_texture(17);
        return material;
    });
}

const std::shared_ptr<QIRNO_DefaultMaterial>& qirno_material_default_unlit() {
    return once(materials_state().qirnoMaterialDefaultUnlit, [] {
        auto material = std::make_shared<QIRNO_DefaultMaterial>(qirno_shader_default_unlit());
        material->BaseOpacity = material_asset_texture(17);
        return material;
    });
}

const std::shared_ptr<QIRNO_DefaultLightmapMaterial>& qirno_material_default_lightmap() {
    return once(materials_state().qirnoMaterialDefaultLightmap,
                [] { return std::make_shared<QIRNO_DefaultLightmapMaterial>(qirno_shader_default_lightmap()); });
}

const std::shared_ptr<QIRNO_DefaultMaterial>& qirno_material_default_sprite() {
    return once(materials_state().qirnoMaterialDefaultSprite,
                [] { return std::make_shared<QIRNO_DefaultMaterial>(qirno_shader_default_sprite()); });
}

const std::shared_ptr<QIRNO_BaseMaterial>& qirno_material_sky() {
    auto& state = materials_state();
    if (state.qirnoSkyRenderQueue == nullptr)
        state.qirnoSkyRenderQueue = material_render_queue_create("Sky", -4294967295.0);
    return once(state.qirnoMaterialSky, [&state] {
        auto shader = std::make_shared<QIRNO_BaseShader>(program(17), *qirno_vformat_default());
        auto material = std::make_shared<QIRNO_BaseMaterial>(shader);
        material->Culling = 0;
        material->Mipmapping = 0;
        material->ZWrite = false;
        material->ZTest = false;
        material->Filtering = true;
        material->RenderQueue = state.qirnoSkyRenderQueue;
        return material;
    });
}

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
    qirno_shader_register("QIRNO_SHADER_SKY", qirno_material_sky()->get_shader(forward_pass));
    qirno_material_register("QIRNO_MATERIAL_SKY", qirno_material_sky());
}

} // namespace qirno::detail
