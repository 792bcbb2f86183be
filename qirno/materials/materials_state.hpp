#pragma once

// The materials folder's global state, in one place.

#include "qirno/materials/material_render_hooks.hpp"

#include "engine/gpu/surface.hpp"
#include "engine/gpu/texture.hpp"

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

class QIRNO_Material;
class QIRNO_BaseMaterial;
class QIRNO_DefaultMaterial;
class QIRNO_DefaultLightmapMaterial;
class QIRNO_Shader;
class QIRNO_BaseShader;
class QIRNO_DefaultShader;
class QIRNO_DefaultLightmapShader;
class QIRNO_DefaultSpriteShader;
class QIRNO_RenderQueue;
class QIRNO_VertexFormat;

namespace qirno::detail {

struct MaterialsState {
    // The material that is current, or null. It is only compared, never
    // read through: a material that dies while current ends itself first.
    const QIRNO_Material* qirnoMaterialCurrent = nullptr;

    // The registry: name to material, shared, never removed.
    std::unordered_map<std::string, std::shared_ptr<QIRNO_Material>> qirnoMaterials;

    // The one-texel surface every bake draws on; made on the first bake and
    // again when lost, freed at shutdown.
    gm::Surface bakeSurface{gm::noone};

    // The program-wide lightmap texture: sprite asset 8 at start-up.
    gm::Texture qirnoLightmap;
    // The lightmap shader's image-based light when none is admitted: sprite
    // asset 8, taken on its first use.
    std::optional<gm::Texture> lightmapIblNull;

    // Built once, by the getters of the built-in objects.
    std::shared_ptr<QIRNO_VertexFormat> qirnoVFormatDefaultLightmap;
    std::shared_ptr<QIRNO_VertexFormat> qirnoVFormatDefaultSprite;
    std::shared_ptr<QIRNO_DefaultShader> qirnoShaderDefault;
    std::shared_ptr<QIRNO_DefaultShader> qirnoShaderDefaultUnlit;
    std::shared_ptr<QIRNO_DefaultLightmapShader> qirnoShaderDefaultLightmap;
    std::shared_ptr<QIRNO_DefaultSpriteShader> qirnoShaderDefaultSprite;
    std::shared_ptr<QIRNO_BaseShader> qirnoShaderDefaultDepth;
    std::shared_ptr<QIRNO_DefaultMaterial> qirnoMaterialDefault;
    std::shared_ptr<QIRNO_DefaultMaterial> qirnoMaterialDefaultUnlit;
    std::shared_ptr<QIRNO_DefaultLightmapMaterial> qirnoMaterialDefaultLightmap;
    std::shared_ptr<QIRNO_DefaultMaterial> qirnoMaterialDefaultSprite;
    std::shared_ptr<QIRNO_RenderQueue> qirnoSkyRenderQueue;
    std::shared_ptr<QIRNO_BaseMaterial> qirnoMaterialSky;

    // Registered by the render folder (see material_render_hooks.hpp).
    MaterialRenderHooks renderHooks;
};

// The materials folder's state, the folder's member of the one library state;
// its first use makes it, registering nothing (see qirno/startup.hpp).
MaterialsState& materials_state();
// The folder's member of the one library state (qirno/library_state.hpp),
// empty until the folder starts; for its start-up and shutdown only.
std::optional<MaterialsState>& materials_state_slot();

// The state when it exists, else null; never starts the folder.
MaterialsState* materials_state_if_started();

} // namespace qirno::detail
