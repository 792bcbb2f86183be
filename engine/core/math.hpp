#pragma once

// The engine's arithmetic builtins, with the engine's exact results: tolerant
// comparison of reals, rounding half to even, snapping trigonometry, and the
// colour builtins. Engine reals are doubles.

#include <cstdint>

namespace gm {

// The engine's epsilon for comparing reals; the library never changes it.
inline constexpr double kEpsilon = 0.00001;
double math_get_epsilon();

// Tolerant comparisons: reals that differ by at most the epsilon are equal,
// so a < b only when a is smaller by more than the epsilon. Equal infinities
// compare equal; NaN equals nothing and is ordered against nothing.
bool real_eq(double a, double b);
bool real_ne(double a, double b);
bool real_lt(double a, double b);
bool real_le(double a, double b);
bool real_gt(double a, double b);
bool real_ge(double a, double b);

// Rounds halves to the even integer. NaN, infinities and magnitudes above
// 2^63 give 0, as the engine's conversion to a 64-bit integer does.
double round(double x);
double floor(double x);
double ceil(double x);
// x - trunc(x): keeps the sign of x.
double frac(double x);
// The magnitude; -0 gives 0.
double abs(double x);
// -1, 0 or 1.
double sign(double x);

// m = lo > v ? lo : v, then hi < m ? hi : m: the upper bound wins where the
// bounds cross, and a NaN bound is ignored.
double clamp(double v, double lo, double hi);
// a + (b - a) * t, t not clamped.
double lerp(double a, double b, double t);

// From the first value, each later value that is strictly smaller (greater)
// replaces it: a NaN never replaces, and a NaN first stays.
template <class... Rest>
double min(double first, Rest... rest) {
    double m = first;
    ((m = static_cast<double>(rest) < m ? static_cast<double>(rest) : m), ...);
    return m;
}
template <class... Rest>
double max(double first, Rest... rest) {
    double m = first;
    ((m = static_cast<double>(rest) > m ? static_cast<double>(rest) : m), ...);
    return m;
}

// Square root; a NaN or negative argument is an engine error (gm::Error).
double sqrt(double x);
double sqr(double x);
double power(double x, double n);
double exp(double x);
double ln(double x);
double log2(double x);
double log10(double x);
// ln(v) / ln(n).
double logn(double n, double v);

// Trigonometry in radians and degrees. Every result whose magnitude is below
// the epsilon is exactly 0. The inverse functions clamp arguments that
// rounding pushed slightly outside [-1, 1]; a NaN argument is an engine error.
double sin(double radians);
double cos(double radians);
double tan(double radians);
double arcsin(double x);
double arccos(double x);
double arctan(double x);
double arctan2(double y, double x);
double dsin(double degrees);
double dcos(double degrees);
double dtan(double degrees);
double darcsin(double x);
double darccos(double x);
double darctan(double x);
double darctan2(double y, double x);
double degtorad(double degrees);
double radtodeg(double radians);

// Colours are engine constants 0xBBGGRR held in reals.
// trunc(b) * 65536 + trunc(g) * 256 + trunc(r) in 32-bit integers, not masked.
double make_color_rgb(double red, double green, double blue);
inline double make_colour_rgb(double r, double g, double b) { return make_color_rgb(r, g, b); }
// Hue, saturation and value each on a 0 to 255 scale (hue 255 is a full turn),
// clamped to that range; NaN counts as 0.
double make_color_hsv(double hue, double saturation, double value);
inline double make_colour_hsv(double h, double s, double v) { return make_color_hsv(h, s, v); }
double color_get_red(double colour);
double color_get_green(double colour);
double color_get_blue(double colour);
double color_get_hue(double colour);
double color_get_saturation(double colour);
double color_get_value(double colour);
inline double colour_get_red(double c) { return color_get_red(c); }
inline double colour_get_green(double c) { return color_get_green(c); }
inline double colour_get_blue(double c) { return color_get_blue(c); }
inline double colour_get_hue(double c) { return color_get_hue(c); }
inline double colour_get_saturation(double c) { return color_get_saturation(c); }
inline double colour_get_value(double c) { return color_get_value(c); }
// Mixes two colours channel by channel, amount 0 gives the first.
double merge_color(double a, double b, double amount);
inline double merge_colour(double a, double b, double amount) { return merge_color(a, b, amount); }

inline constexpr double c_white = 16777215;
inline constexpr double c_black = 0;
inline constexpr double c_red = 255;
inline constexpr double c_green = 32768;
inline constexpr double c_lime = 65280;
inline constexpr double c_blue = 16711680;
inline constexpr double c_yellow = 65535;
inline constexpr double c_gray = 8421504;
inline constexpr double c_grey = 8421504;
inline constexpr double c_dkgray = 4210752;
inline constexpr double c_ltgray = 12632256;
inline constexpr double c_silver = 12632256;
inline constexpr double c_orange = 4235519;
inline constexpr double c_aqua = 16776960;
inline constexpr double c_fuchsia = 16711935;

// The game's target speed. gamespeed_fps gives frames per second,
// gamespeed_microseconds the length of one frame in microseconds.
inline constexpr int gamespeed_fps = 0;
inline constexpr int gamespeed_microseconds = 1;
double game_get_speed(int type);
void game_set_speed(double value, int type);

} // namespace gm
