#pragma once

// Distance fog: colour, intensity and the distances in world units where it
// starts and where it reaches full intensity. Start and end are stored as
// given, also when start is not below end; the shaders guard the range.

#include "qirno/math/color.hpp"

void qirno_fog_set(const QIRNO_Color& color, double intensity, double start, double end);
QIRNO_Color& qirno_fog_get_color();
void qirno_fog_set_color(const QIRNO_Color& color);
double qirno_fog_get_intensity();
void qirno_fog_set_intensity(double intensity);
double qirno_fog_get_start();
void qirno_fog_set_start(double start);
double qirno_fog_get_end();
void qirno_fog_set_end(double end);
