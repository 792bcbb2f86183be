/*
 * Creates, fills and tears down the materials folder's state, and connects models and material
 * files to it. materials_startup comes first, materials_register_builtins later, and
 * materials_shutdown last. Material files are served by cloning a registered material, so the
 * registry must hold a name before a file can use it.
 */
#include "qirno/materials/materials_startup.hpp"

#include "qirno/core/state_slot.hpp"
#include "qirno/materials/asset_texture.hpp"
#include "qirno/materials/builtin_materials.hpp"
#include "qirno/materials/materials_assets.hpp"
#include "qirno/materials/default_material.hpp"
#include "qirno/materials/material_registry.hpp"
#include "qirno/materials/materials_state.hpp"
#include "qirno/model/material_default.hpp"
#include "qirno/resources/material_file_hooks.hpp"
#include "qirno/resources/sprite.hpp"
#include "qirno/shaders/shaders_assets.hpp"

#include <nlohmann/json.hpp>

namespace qirno::detail {

namespace {

// A material file's material: a clone of the registered one with the file's
// keys and textures over it.
std::shared_ptr<QIRNO_Resource> instantiate(const std::string& name, const nlohmann::json& document,
                                            const MaterialFileTextures& sprites) {
    const auto registered = qirno_material_get(name);
    if (registered == nullptr)
        throw QIRNO_Exception("Material \"" + name + "\" does not exist!");
    QIRNO_MaterialTextures textures;
    for (const auto& [member, sprite] : sprites) textures[member] = sprite->get_texture();
    // The file's values go onto the clone, so the registered material keeps its own.
    auto material = registered->clone();
    try {
        material->from_json(document, textures);
    } catch (...) {
        // the sprites a clone duplicated go with the refused material
        material->destroy();
        throw;
    }
    return material;
}

} // namespace

MaterialsState& materials_state() {
    // the state alone: registrations belong to qirno_startup()
    auto& slot = materials_state_slot();
    // The slot is filled just when empty, so repeated calls return the same object until shutdown
    // resets it.
    if (!slot)
        slot.emplace();
    return *slot;
}

MaterialsState* materials_state_if_started() {
    auto& slot = materials_state_slot();
    return slot ? &*slot : nullptr;
}

void materials_startup() {
    materials_state();
    materials_register_assets();
    material_default_register([] { return std::static_pointer_cast<QIRNO_Material>(qirno_default_material()); });
    material_file_hooks_register({qirno_material_exists, instantiate});
}

void materials_register_builtins() {
    materials_state().qirnoLightmap = material_asset_texture(sprite_black);
    qirno_register_builtin_materials();
}

void materials_shutdown() {
    auto& slot = materials_state_slot();
    if (!slot)
        return;
    // This and the steps below run while the slot is still full; a call to materials_state() after
    // the reset would make a fresh state.
    qirno_material_reset();
    // Empty hooks replace the functions that materials_startup handed out.
    material_default_register({});
    material_file_hooks_register({});
    // The handle starts as noone and the surface can be lost, so it is tested before being freed.
    if (gm::surface_exists(slot->bakeSurface))
        gm::surface_free(slot->bakeSurface);
    state_slot_reset(slot);
}

} // namespace qirno::detail
