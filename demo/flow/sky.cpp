/*
 * Lights a game as day or night and draws the sky around the camera. Create flips the time of day,
 * sets the sun and fog, and asks for the sphere model and two images, which arrive later through
 * callbacks. The images are stored as they come, one on the sky material and one as the
 * image-based light, and Clean Up deletes them with the material.
 */
#include "demo/flow/sky.hpp"

#include "demo/actors/player.hpp"
#include "demo/shared/game_globals.hpp"
#include "demo/shared/library_helpers.hpp"
#include "demo/shared/run_objects.hpp"
#include "engine/gm.hpp"

#include <string>

namespace demo {

namespace {

// The pair of images for one time of day: the visible sky and the matching image-based light.
struct TimeOfDay {
    const char* sky;
    const char* ibl;
};
constexpr TimeOfDay by_day{"Data/QIRNO/Skies/Sky+60.png", "Data/QIRNO/Skies/IBL+60.png"};
constexpr TimeOfDay by_night{"Data/QIRNO/Skies/Sky-15.png", "Data/QIRNO/Skies/IBL-15.png"};

} // namespace

void OSky::on_create() {
    GameGlobals& g = global();
    // Flipped once per game, so day and night alternate. The start room's random pick is flipped
    // too: a pick of day makes the first game a night.
    g.day = !g.day;
    // The model comes from the run's resource manager, so it is shared between games and Clean Up
    // leaves it alone.
    modSky = std::static_pointer_cast<QIRNO_Model>(
        run_resource_manager().load(gm::data_file(sphere_path), std::nullopt, &OSky::onModSkyLoaded));
    matSky = clone_of(*qirno_builtin_material_sky());
    qirno_light_ambient_set(color_from_constant(0));
    sunLight = std::make_shared<QIRNO_DirectionalLight>();
    // Only the daytime sun casts shadows.
    sunLight->CastShadows = g.day;
    sunLight->ShadowmapResolution = 4096;
    qirno_light_directional_set(sunLight);
    const TimeOfDay& images = g.day ? by_day : by_night;
    // The callbacks hold a reference to by_day or by_night. Both are constants at namespace scope,
    // so they are still there when a late answer comes.
    qirno_sprite_add_async(gm::data_file(images.sky),
                           [this, &images](const QIRNO_Exception* error, const gm::Sprite& sprite) {
                               if (error != nullptr)
                                   report_missing(images.sky, *error);
                               onSkyTextureLoaded(error, sprite);
                           });
    qirno_sprite_add_async(gm::data_file(images.ibl),
                           [this, &images](const QIRNO_Exception* error, const gm::Sprite& sprite) {
                               if (error != nullptr)
                                   report_missing(images.ibl, *error);
                               onIblTextureLoaded(error, sprite);
                           });
    if (g.day) {
        sunLight->Color = std::make_shared<QIRNO_Color>(color_from_constant(16777215));
        // With Z up, the light falls at 45 degrees toward negative X; at night it falls toward
        // positive X instead.
        sunLight->Direction.Set(-1, 0, -1);
    } else {
        auto night = std::make_shared<QIRNO_Color>();
        night->FromHex(2763314);
        sunLight->Color = night;
        sunLight->Direction.Set(1, 0, -1);
    }
    qirno_fog_set(color_from_constant(12632256), 0.8, 200, 1500);
}

// Takes no instance, since it works on the model it is handed and not on the members. The model is
// frozen here because its geometry is not there before the load ends.
void OSky::onModSkyLoaded(const QIRNO_Exception* error, const QIRNO_LoadResult& model) {
    if (error != nullptr) {
        report_missing(sphere_path, *error);
        return;
    }
    if (auto loaded = loaded_as<QIRNO_Model>(error, model))
        loaded->freeze();
}

void OSky::onSkyTextureLoaded(const QIRNO_Exception* error, const gm::Sprite& sprite) {
    // The failure was already reported by the callback in Create; the material keeps the texture
    // it was cloned with.
    if (error != nullptr)
        return;
    // The material gets only the texture, so the sprite is kept here for Clean Up to delete.
    skySprite_ = sprite;
    matSky->BaseOpacity = gm::sprite_get_texture(sprite, 0);
}

void OSky::onIblTextureLoaded(const QIRNO_Exception* error, const gm::Sprite& sprite) {
    if (error != nullptr)
        return;
    iblSprite_ = sprite;
    // Set for the whole library, not just for this object; after a failed load the previous
    // setting stays.
    qirno_ibl_set(std::make_shared<QIRNO_ImageBasedLight>(gm::sprite_get_texture(sprite, 0)));
}

void OSky::on_draw() {
    const OPlayer* player = gm::first<OPlayer>();
    if (player == nullptr || !player->camera)
        return;
    const QIRNO_Vec3& p = player->camera->Position;
    // The sphere is centred on the camera in each frame, so the player can never come closer to
    // the sky. The scale of 1000 applies to all three axes.
    gm::matrix_set(gm::matrix_world, gm::matrix_build(p.X, p.Y, p.Z, 0, 0, 0, 1000, 1000, 1000));
    // This game's material is passed in for the draw rather than stored in the model, which other
    // games share.
    const std::vector<std::shared_ptr<QIRNO_Material>> materials{matSky};
    modSky->render(&materials);
}

// Each game loads its own images and clones its own material: they go with
// the game, so that playing many games does not pile them up.
void OSky::on_clean_up() {
    if (matSky) {
        matSky->destroy();
        matSky = nullptr;
    }
    gm::sprite_delete(skySprite_);
    gm::sprite_delete(iblSprite_);
    // Empty handles take the place of the deleted ones, so no member still names a sprite that is
    // gone.
    skySprite_ = gm::Sprite();
    iblSprite_ = gm::Sprite();
}

} // namespace demo
