#pragma once

// How material files reach the materials folder, which comes after this one:
// through hooks that the materials folder's start-up registers.

#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <map>
#include <memory>
#include <string>

class QIRNO_Resource;
class QIRNO_Sprite;

namespace qirno::detail {

// Texture member name ("BaseOpacity", ...) to the sprite loaded for it.
using MaterialFileTextures = std::map<std::string, std::shared_ptr<QIRNO_Sprite>>;

struct MaterialFileHooks {
    // True when a material is registered under the name. The materials
    // folder answers from its registry of named materials.
    std::function<bool(const std::string& name)> Registered;
    // A new material of the class and settings of the one registered under
    // `name`, with the keys of `document` applied over them and each texture
    // member taking its sprite's texture. Called only for a name Registered
    // accepted; a fault in the document throws a QIRNO_Exception naming it.
    std::function<std::shared_ptr<QIRNO_Resource>(const std::string& name, const nlohmann::json& document,
                                                  const MaterialFileTextures& textures)>
        Instantiate;
};

// Registers the hooks (the materials folder's start-up does, once); a second
// registration replaces the first. Until then no material is registered, so
// every material file reports its name as unknown.
void material_file_hooks_register(MaterialFileHooks hooks);

// Whether a material is registered under `name`: the Registered hook's
// answer, or false while none is registered.
bool material_file_registered(const std::string& name);
// The Instantiate hook's material; without the hook it throws
// QIRNO_NotImplementedException.
std::shared_ptr<QIRNO_Resource> material_file_instantiate(const std::string& name, const nlohmann::json& document,
                                                          const MaterialFileTextures& textures);

} // namespace qirno::detail
