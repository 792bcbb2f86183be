#pragma once

// Equality of reals with a tolerance that grows with their magnitude, and
// easing that looks the same at any frame rate.

// True when |a - b| <= eps * max(1, |a|, |b|) + 2 eps, eps being the engine's
// epsilon (0.00001): absolute for small values, relative for large ones.
bool qirno_cmp(double a, double b);

// Moves `from` towards `to` by `factor` of the remaining distance per frame
// at the game's target speed, scaled to `deltaTime` (microseconds). The
// share of the distance covered is clamped to [0, 1], so a long frame lands
// on the target rather than past it.
double qirno_lerp_delta_time(double from, double to, double factor, double deltaTime);
