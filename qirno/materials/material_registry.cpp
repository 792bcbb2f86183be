/*
 * Keeps a map from names to shared materials in the folder's state. A null material can be stored,
 * and lookups then answer as they do for a name that was never registered.
 */
#include "qirno/materials/material_registry.hpp"

#include "qirno/materials/material.hpp"
#include "qirno/materials/materials_state.hpp"

void qirno_material_register(const std::string& name, std::shared_ptr<QIRNO_Material> material) {
    // The name is written first, because the move below leaves `material` empty.
    if (material != nullptr)
        material->name_ = name;
    qirno::detail::materials_state().qirnoMaterials[name] = std::move(material);
}

bool qirno_material_exists(const std::string& name) {
    const auto& materials = qirno::detail::materials_state().qirnoMaterials;
    const auto it = materials.find(name);
    return it != materials.end() && it->second != nullptr;
}

std::shared_ptr<QIRNO_Material> qirno_material_get(const std::string& name) {
    const auto& materials = qirno::detail::materials_state().qirnoMaterials;
    const auto it = materials.find(name);
    return it == materials.end() ? nullptr : it->second;
}
