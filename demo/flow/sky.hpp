#pragma once

#include <memory>

#include "engine/gm.hpp"
#include "qirno.hpp"

namespace demo {

// The sky and the scene's lighting, set up anew for every game: it flips
// day and night, loads the sky sphere (once per run, through the resource
// manager), and sets the sky texture, the ambient light, the sun, the
// image-based light and the fog. Its Draw records the sphere around the
// player's camera.
class OSky : public gm::Object {
public:
    void on_create() override;
    void on_draw() override;
    void on_clean_up() override;

    // The sky sphere; draws nothing until its load has completed.
    std::shared_ptr<QIRNO_Model> modSky;
    // A clone of the library's sky material; its BaseOpacity is the sky image.
    std::shared_ptr<QIRNO_BaseMaterial> matSky;
    // The sun, the program-wide directional light.
    std::shared_ptr<QIRNO_DirectionalLight> sunLight;

    // The load callbacks: each does nothing when given an error. The sphere's
    // may run after the instance is gone, so it uses only its arguments.
    static void onModSkyLoaded(const QIRNO_Exception* error, const QIRNO_LoadResult& model);
    void onSkyTextureLoaded(const QIRNO_Exception* error, const gm::Sprite& sprite);
    void onIblTextureLoaded(const QIRNO_Exception* error, const gm::Sprite& sprite);

    // The sky's paths, for its callers and tests.
    static constexpr const char* sphere_path = "Data/QIRNO/Models/Sphere.qirno";

private:
    // the two images loaded by this game, deleted in Clean Up
    gm::Sprite skySprite_;
    gm::Sprite iblSprite_;
};

} // namespace demo
