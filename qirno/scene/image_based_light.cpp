/*
 * Builds image-based lights and passes the published one through the scene state by shared_ptr, so
 * the getter returns the very object that was set.
 */
#include "qirno/scene/image_based_light.hpp"

#include "qirno/scene/scene_state.hpp"

QIRNO_ImageBasedLight::QIRNO_ImageBasedLight(gm::Texture texture)
    : Texture(texture), Texel(gm::texture_get_texel_height(texture)) {
    inherit_(ClassRecord_);
}

std::shared_ptr<QIRNO_ImageBasedLight> qirno_ibl_get() { return qirno::detail::scene_state().qirnoImageBasedLight; }

void qirno_ibl_set(std::shared_ptr<QIRNO_ImageBasedLight> light) {
    qirno::detail::scene_state().qirnoImageBasedLight = std::move(light);
}
