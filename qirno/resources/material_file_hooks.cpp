/*
 * Keeps the material hooks in the shared resources state and forwards calls to them. Without hooks
 * the name query answers false, while making a material throws, so callers ask for the name first.
 */
#include "qirno/resources/material_file_hooks.hpp"

#include "qirno/core/exception.hpp"
#include "qirno/resources/resources_state.hpp"

namespace qirno::detail {

void material_file_hooks_register(MaterialFileHooks hooks) {
    // Replaces both hooks together: one left empty in `hooks` clears its predecessor.
    resources_state().qirnoMaterialFileHooks = std::move(hooks);
}

bool material_file_registered(const std::string& name) {
    const auto& hook = resources_state().qirnoMaterialFileHooks.Registered;
    return hook ? hook(name) : false;
}

std::shared_ptr<QIRNO_Resource> material_file_instantiate(const std::string& name, const nlohmann::json& document,
                                                          const MaterialFileTextures& textures) {
    const auto& hook = resources_state().qirnoMaterialFileHooks.Instantiate;
    if (!hook)
        throw QIRNO_NotImplementedException();
    return hook(name, document, textures);
}

} // namespace qirno::detail
