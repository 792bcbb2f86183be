#pragma once

#include "qirno/materials/default_material.hpp"

// A physically based material for lightmapped geometry, with a lightmap of
// its own (shared, not owned; undefined means it brings none, and the
// lightmap shader keeps the global one). The lightmap is not part of the
// material file.
class QIRNO_DefaultLightmapMaterial : public QIRNO_DefaultMaterial {
public:
    static constexpr const char* ClassName_ = "QIRNO_DefaultLightmapMaterial";
    static constexpr QIRNO_ClassRecord ClassRecord_{ClassName_, &QIRNO_DefaultMaterial::ClassRecord_};

    explicit QIRNO_DefaultLightmapMaterial(std::shared_ptr<QIRNO_Shader> shader = nullptr);

    std::optional<gm::Texture> Lightmap;

    const QIRNO_Material& copy(QIRNO_Material& dest) const override;
    std::shared_ptr<QIRNO_Material> clone() const override;
};

// The same material under a second class name, offered to users; its clone
// is a QIRNO_DefaultLightmapMaterial.
class QIRNO_LightmapMaterial : public QIRNO_DefaultLightmapMaterial {
public:
    static constexpr const char* ClassName_ = "QIRNO_LightmapMaterial";
    static constexpr QIRNO_ClassRecord ClassRecord_{ClassName_, &QIRNO_DefaultLightmapMaterial::ClassRecord_};

    explicit QIRNO_LightmapMaterial(std::shared_ptr<QIRNO_Shader> shader = nullptr);
};
