/*
 * Thin accessors over the fog fields of the one scene state, which they read or overwrite
 * directly. Values are stored unchecked.
 */
#include "qirno/scene/fog.hpp"

#include "qirno/scene/scene_state.hpp"

using qirno::detail::scene_state;

void qirno_fog_set(const QIRNO_Color& color, double intensity, double start, double end) {
    auto& s = scene_state();
    s.qirnoFogColor = color;
    s.qirnoFogIntensity = intensity;
    s.qirnoFogStart = start;
    s.qirnoFogEnd = end;
}
// The reference points into the scene state: writing through it changes the fog colour itself, and
// it must not outlive that state.
QIRNO_Color& qirno_fog_get_color() { return scene_state().qirnoFogColor; }
void qirno_fog_set_color(const QIRNO_Color& color) { scene_state().qirnoFogColor = color; }
double qirno_fog_get_intensity() { return scene_state().qirnoFogIntensity; }
void qirno_fog_set_intensity(double intensity) { scene_state().qirnoFogIntensity = intensity; }
double qirno_fog_get_start() { return scene_state().qirnoFogStart; }
void qirno_fog_set_start(double start) { scene_state().qirnoFogStart = start; }
double qirno_fog_get_end() { return scene_state().qirnoFogEnd; }
void qirno_fog_set_end(double end) { scene_state().qirnoFogEnd = end; }
