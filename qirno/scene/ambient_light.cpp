/*
 * Keeps the ambient light settings in the shared scene state, so a value set here is what the next
 * getter call returns.
 */
#include "qirno/scene/ambient_light.hpp"

#include "qirno/scene/scene_state.hpp"

using qirno::detail::scene_state;

// The two hemispheres are stored separately, so a later change through one getter's reference
// leaves the other as it was.
void qirno_light_ambient_set(const QIRNO_Color& color) {
    scene_state().qirnoAmbientLightUp = color;
    scene_state().qirnoAmbientLightDown = color;
}
QIRNO_Color& qirno_light_ambient_get_up() { return scene_state().qirnoAmbientLightUp; }
void qirno_light_ambient_set_up(const QIRNO_Color& color) { scene_state().qirnoAmbientLightUp = color; }
QIRNO_Color& qirno_light_ambient_get_down() { return scene_state().qirnoAmbientLightDown; }
void qirno_light_ambient_set_down(const QIRNO_Color& color) { scene_state().qirnoAmbientLightDown = color; }
bool qirno_light_ambient_get_affect_lightmaps() { return scene_state().qirnoAmbientAffectLightmap; }
void qirno_light_ambient_set_affect_lightmaps(bool affect) { scene_state().qirnoAmbientAffectLightmap = affect; }
