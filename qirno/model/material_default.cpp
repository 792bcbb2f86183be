/*
 * Keeps one hook in the shared model state and asks it for the default material on request, giving
 * null while the hook is empty.
 */
#include "qirno/model/material_default.hpp"

#include "qirno/model/model_state.hpp"

namespace qirno::detail {

void material_default_register(MaterialDefaultHook hook) { model_state().qirnoMaterialDefault = std::move(hook); }

std::shared_ptr<QIRNO_Material> qirno_material_default() {
    const auto& hook = model_state().qirnoMaterialDefault;
    return hook ? hook() : nullptr;
}

} // namespace qirno::detail
