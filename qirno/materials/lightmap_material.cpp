/*
 * Adds the lightmap to what a default material hands over when it is copied or cloned, and records
 * each class on top of its parent's record.
 */
#include "qirno/materials/lightmap_material.hpp"

QIRNO_DefaultLightmapMaterial::QIRNO_DefaultLightmapMaterial(std::shared_ptr<QIRNO_Shader> shader)
    : QIRNO_DefaultMaterial(std::move(shader)) {
    inherit_(ClassRecord_);
}

const QIRNO_Material& QIRNO_DefaultLightmapMaterial::copy(QIRNO_Material& dest) const {
    if (&dest == this)
        return *this;
    QIRNO_DefaultMaterial::copy(dest);
    // A destination without a lightmap member has already received the default material's settings
    // above.
    if (auto* target = dynamic_cast<QIRNO_DefaultLightmapMaterial*>(&dest))
        target->Lightmap = Lightmap;
    return *this;
}

std::shared_ptr<QIRNO_Material> QIRNO_DefaultLightmapMaterial::clone() const {
    // Made without a shader, as the copy brings over the shader slots and pass bits together.
    auto material = std::make_shared<QIRNO_DefaultLightmapMaterial>();
    copy(*material);
    return material;
}

QIRNO_LightmapMaterial::QIRNO_LightmapMaterial(std::shared_ptr<QIRNO_Shader> shader)
    : QIRNO_DefaultLightmapMaterial(std::move(shader)) {
    inherit_(ClassRecord_);
}
