#pragma once

// The library's ready-made vertex formats, shaders and materials. Each getter
// builds its object on the first call and returns the same one afterwards;
// the objects live until the library shuts down. The materials folder's
// start-up registers the shaders and materials by name.

#include "qirno/materials/base_material.hpp"
#include "qirno/materials/default_material.hpp"
#include "qirno/materials/lightmap_material.hpp"
#include "qirno/materials/lightmap_shader.hpp"
#include "qirno/materials/sprite_shader.hpp"
#include "qirno/model/vertex_format.hpp"
#include "qirno/shaders/base_shader.hpp"
#include "qirno/shaders/default_shader.hpp"

#include <memory>

namespace qirno::detail {

// Position, normal, two texture coordinates and tangent (hash 47).
const std::shared_ptr<QIRNO_VertexFormat>& qirno_vformat_default_lightmap();
// Position, texture coordinates and colour (hash 21).
const std::shared_ptr<QIRNO_VertexFormat>& qirno_vformat_default_sprite();

// Programs 27, 1 and 11 for the default static, animated and batched formats.
const std::shared_ptr<QIRNO_DefaultShader>& qirno_shader_default();
// Programs 9, 22 and 3 for the same formats; never registered.
const std::shared_ptr<QIRNO_DefaultShader>& qirno_shader_default_unlit();
// Program 21 for the lightmap format.
const std::shared_ptr<QIRNO_DefaultLightmapShader>& qirno_shader_default_lightmap();
// Program 2 for the sprite format.
const std::shared_ptr<QIRNO_DefaultSpriteShader>& qirno_shader_default_sprite();
// Programs 20, 23, 32 and 5 for the default static, animated and batched and
// the lightmap formats; the Shadows and DepthOnly passes' shader.
const std::shared_ptr<QIRNO_BaseShader>& qirno_shader_default_depth();

// The default material: the default shader on Forward, sprite asset 17 as
// its base texture. (Models reach it through qirno_material_default() of the
// model folder, which asks the hook the materials' start-up registers.)
const std::shared_ptr<QIRNO_DefaultMaterial>& qirno_default_material();
// The same with the unlit shader; never registered.
const std::shared_ptr<QIRNO_DefaultMaterial>& qirno_material_default_unlit();
// The lightmap shader on Forward, no base texture.
const std::shared_ptr<QIRNO_DefaultLightmapMaterial>& qirno_material_default_lightmap();
// The sprite shader on Forward, no base texture.
const std::shared_ptr<QIRNO_DefaultMaterial>& qirno_material_default_sprite();

// The sky: a base material running program 17 for the default static format
// on Forward, drawn without culling, mip-mapping or depth, into the queue
// "Sky" (priority -4294967295), which replays before every other queue.
const std::shared_ptr<QIRNO_BaseMaterial>& qirno_material_sky();

// Registers the built-in shaders and materials under their names in the
// order that fixes each one's last name, building them on the way.
void qirno_register_builtin_materials();

} // namespace qirno::detail

// What a game builds its own materials from: the same built-in objects the
// library registers by name, each alive until the library shuts down.
inline const std::shared_ptr<QIRNO_DefaultMaterial>& qirno_builtin_material_default() {
    return qirno::detail::qirno_default_material();
}
inline const std::shared_ptr<QIRNO_BaseShader>& qirno_builtin_shader_depth() {
    return qirno::detail::qirno_shader_default_depth();
}
inline const std::shared_ptr<QIRNO_BaseMaterial>& qirno_builtin_material_sky() {
    return qirno::detail::qirno_material_sky();
}
