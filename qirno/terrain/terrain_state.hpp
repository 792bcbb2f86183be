#pragma once

// The terrain folder's global state, in one place.

#include <memory>
#include <optional>

class QIRNO_DefaultMaterial;
class QIRNO_DefaultShader;
class QIRNO_RenderQueue;

namespace qirno::detail {

struct TerrainState {
    // The queue "Terrain" that every terrain records into, made by the first
    // terrain; the class's, so no terrain releases it.
    std::shared_ptr<QIRNO_RenderQueue> qirnoTerrainRenderQueue;
    // The terrain's shaders and materials, each made by its getter's first
    // call.
    std::shared_ptr<QIRNO_DefaultShader> qirnoShaderTerrain;
    std::shared_ptr<QIRNO_DefaultShader> qirnoShaderTerrainUnlit;
    std::shared_ptr<QIRNO_DefaultMaterial> qirnoMaterialTerrain;
    std::shared_ptr<QIRNO_DefaultMaterial> qirnoMaterialTerrainUnlit;
};

// The terrain folder's state, the folder's member of the one library state;
// its first use makes it, registering nothing (see qirno/startup.hpp).
TerrainState& terrain_state();
// The folder's member of the one library state (qirno/library_state.hpp),
// empty until the folder starts; for its start-up and shutdown only.
std::optional<TerrainState>& terrain_state_slot();

} // namespace qirno::detail
