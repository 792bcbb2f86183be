#pragma once

// The physically based shader for lightmapped geometry: the lightmap on
// "qirno_Lightmap" (the program-wide one whenever the shader becomes current,
// a material's own over it), and of the scene's light only what affects
// lightmaps: lights whose AffectLightmaps is set, ambient light while
// qirno_light_ambient_get_affect_lightmaps() holds. Missing or excluded light
// goes up as the base shader's placeholders.

#include "qirno/shaders/default_shader.hpp"

#include <optional>

class QIRNO_DefaultLightmapShader : public QIRNO_DefaultShader {
public:
    static constexpr const char* ClassName_ = "QIRNO_DefaultLightmapShader";
    static constexpr QIRNO_ClassRecord ClassRecord_{ClassName_, &QIRNO_DefaultShader::ClassRecord_};

    QIRNO_DefaultLightmapShader() { inherit_(ClassRecord_); }
    QIRNO_DefaultLightmapShader(gm::Shader shader, const QIRNO_VertexFormat& vertexFormat)
        : QIRNO_DefaultShader(shader, vertexFormat) {
        inherit_(ClassRecord_);
    }

    QIRNO_BaseShader& set_ibl(std::shared_ptr<QIRNO_ImageBasedLight> light = nullptr) override;
    QIRNO_BaseShader& set_ambient_light(std::optional<QIRNO_Color> up = std::nullopt,
                                        std::optional<QIRNO_Color> down = std::nullopt) override;
    QIRNO_BaseShader& set_directional_light(std::shared_ptr<QIRNO_DirectionalLight> light = nullptr) override;
    QIRNO_BaseShader& set_punctual_lights(const QIRNO_PunctualLightList* lights = nullptr) override;

    // Binds the texture (empty: the global lightmap of the moment) to
    // "qirno_Lightmap" with mip-mapping off and linear filtering.
    QIRNO_DefaultLightmapShader& set_lightmap(std::optional<gm::Texture> texture = std::nullopt);

    // The base shader's scene uploads, then the global lightmap.
    void on_set() override;
    // The default shader's uploads, then the material's own lightmap when it
    // is a lightmap material that has one.
    QIRNO_DefaultLightmapShader& set_material(const QIRNO_MaterialInputs& material) override;
};

// The same shader under a second class name, offered to users.
class QIRNO_LightmapShader : public QIRNO_DefaultLightmapShader {
public:
    static constexpr const char* ClassName_ = "QIRNO_LightmapShader";
    static constexpr QIRNO_ClassRecord ClassRecord_{ClassName_, &QIRNO_DefaultLightmapShader::ClassRecord_};

    QIRNO_LightmapShader() { inherit_(ClassRecord_); }
    QIRNO_LightmapShader(gm::Shader shader, const QIRNO_VertexFormat& vertexFormat)
        : QIRNO_DefaultLightmapShader(shader, vertexFormat) {
        inherit_(ClassRecord_);
    }
};

// The program-wide lightmap: sprite asset 8 from start-up. Setting it binds
// nothing; lightmap shaders take it when they next become current.
gm::Texture qirno_lightmap_get();
void qirno_lightmap_set(gm::Texture texture);
