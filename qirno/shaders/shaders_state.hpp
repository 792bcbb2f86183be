#pragma once

// The shaders folder's global state, in one place.

#include "qirno/shaders/global_uniforms.hpp"

#include "engine/core/sprite.hpp"
#include "engine/gpu/texture.hpp"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

class QIRNO_Shader;

namespace qirno::detail {

struct ShadersState {
    // The one current shader, null for none. Not an owner: the registry,
    // the materials and game code own their shaders, and a shader that goes
    // while current empties the slot.
    QIRNO_Shader* qirnoShaderCurrent = nullptr;

    // Registered shaders by exact name.
    std::unordered_map<std::string, std::shared_ptr<QIRNO_Shader>> qirnoShaderMap;

    // The global uniforms in the order their names were added.
    std::vector<QIRNO_GlobalUniform> qirnoShaderGlobals;

    // What set_ibl binds where no image-based light is enabled: frame 0 of
    // sprite asset 8, fetched at its first call.
    std::optional<gm::Texture> qirnoIblNull;

    // The vertex-texture-fetch probe's answer, empty until it has run.
    std::optional<bool> qirnoVtfSupported;
    // Whether vertex-stage textures go through the native library; decided
    // once, at the first binding.
    std::optional<bool> qirnoD3d11Supported;

    // Where set_instance_id without an id reads the current instance id.
    std::function<double()> qirnoInstanceIdSource;

    // The game data's sprites by asset index, made on first use.
    std::map<int, gm::Sprite> qirnoSpriteAssets;
};

// The shaders folder's state, the folder's member of the one library state;
// its first use makes it empty, and the probe waits for shaders_startup().
ShadersState& shaders_state();
// The folder's member of the one library state (qirno/library_state.hpp),
// empty until the folder starts; for its start-up and shutdown only.
std::optional<ShadersState>& shaders_state_slot();

// Null before start-up and after shutdown, for code that must not make it.
ShadersState* shaders_state_if_started();

} // namespace qirno::detail
