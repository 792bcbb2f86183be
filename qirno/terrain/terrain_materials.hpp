#pragma once

// The terrain's ready-made shaders and materials. Each getter builds its
// object on the first call and returns the same one afterwards, so a change
// made to one is seen by every user; they live until the library shuts down.

#include <memory>

class QIRNO_DefaultMaterial;
class QIRNO_DefaultShader;

namespace qirno::detail {

// Program 13 for the default vertex format: lit, with shadows and fog.
const std::shared_ptr<QIRNO_DefaultShader>& qirno_shader_terrain();
// Program 26 for the default vertex format: the base colour with fog.
const std::shared_ptr<QIRNO_DefaultShader>& qirno_shader_terrain_unlit();
// The lit terrain shader on Forward, the default depth shader on Shadows,
// mip-mapped, repeating, alpha-blended with an alpha test of 0.01.
const std::shared_ptr<QIRNO_DefaultMaterial>& qirno_material_terrain();
// A clone of the terrain material as it was at this getter's first call,
// with the unlit terrain shader on Forward.
const std::shared_ptr<QIRNO_DefaultMaterial>& qirno_material_terrain_unlit();
// Registers "QIRNO_SHADER_TERRAIN", "QIRNO_SHADER_TERRAIN_UNLIT",
// "QIRNO_MATERIAL_TERRAIN" and "QIRNO_MATERIAL_TERRAIN_UNLIT", in that order,
// each under its own object.
void qirno_register_terrain_materials();

} // namespace qirno::detail

// The terrain material, for a game's own layers: the object registered as
// "QIRNO_MATERIAL_TERRAIN".
inline const std::shared_ptr<QIRNO_DefaultMaterial>& qirno_builtin_material_terrain() {
    return qirno::detail::qirno_material_terrain();
}
