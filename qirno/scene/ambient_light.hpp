#pragma once

// The hemispheric ambient light: one colour for light from above, one for
// light from below, and whether lightmapped models receive it. The getters
// return the stored colour itself, so changing its channels changes the
// setting; nothing checks or converts what the setters are given.

#include "qirno/math/color.hpp"

// Sets both hemispheres to the colour.
void qirno_light_ambient_set(const QIRNO_Color& color);
QIRNO_Color& qirno_light_ambient_get_up();
void qirno_light_ambient_set_up(const QIRNO_Color& color);
QIRNO_Color& qirno_light_ambient_get_down();
void qirno_light_ambient_set_down(const QIRNO_Color& color);
bool qirno_light_ambient_get_affect_lightmaps();
void qirno_light_ambient_set_affect_lightmaps(bool affect);
